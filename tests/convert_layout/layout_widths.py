#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# Prints the range tables of convert/render/layout_width.cpp from Python's Unicode data:
#   /usr/bin/python3 tests/convert_layout/layout_widths.py
import unicodedata


def assigned(cp):
    return unicodedata.category(chr(cp)) != 'Cn'


def zero(cp):
    if cp == 0xAD:
        return False  # the soft hyphen is the layout's own business
    return unicodedata.category(chr(cp)) in ('Mn', 'Me', 'Cf') or 0x1160 <= cp <= 0x11FF or 0xD7B0 <= cp <= 0xD7FF


def wide(cp):
    if 0x20000 <= cp <= 0x3FFFD:
        return True
    return assigned(cp) and unicodedata.east_asian_width(chr(cp)) in ('W', 'F')


def ranges(pred):
    """Runs of matching code points, joined across gaps of unassigned ones."""
    out = []
    start = None
    last = None
    for cp in range(0x110000):
        if not pred(cp):
            continue
        if start is None:
            start = cp
        elif last is not None and last + 1 < cp and not all(not assigned(g) for g in range(last + 1, cp)):
            out.append((start, last))
            start = cp
        last = cp
    out.append((start, last))
    return out


def main():
    for name, pred in (('kZeroWidth', zero), ('kWide', wide)):
        r = ranges(pred)
        print(f'// {len(r)} ranges')
        print(f'constexpr CodeRange {name}[] = {{')
        line = ' '
        for a, b in r:
            item = f' {{0x{a:X}, 0x{b:X}}},'
            if len(line) + len(item) > 100:
                print(line)
                line = ' '
            line += item
        print(line)
        print('};')
    print('// Unicode', unicodedata.unidata_version)


main()
