#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""compare_packages.py EXPECTED ACTUAL: whether two zip packages (ODT, DOCX) hold the same parts.

The entries must have the same names in the same order; each XML part must have the same
canonical XML (C14N 2.0), every other part the same bytes. How the zip library compressed and laid
out the entries is not compared, so that another version of it cannot make packages differ.
Exit status 0 when they are the same, 1 with the first difference when not, 2 on a bad argument.
"""

import sys
import xml.etree.ElementTree as ET
import zipfile


def canonical(data):
    return ET.canonicalize(xml_data=data.decode("utf-8"))


def first_difference(a, b):
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"at character {at}: expected {a[max(0, at - 40):at + 40]!r}, got {b[max(0, at - 40):at + 40]!r}"


def compare(expected_path, actual_path):
    with zipfile.ZipFile(expected_path) as expected, zipfile.ZipFile(actual_path) as actual:
        names = [i.filename for i in expected.infolist()]
        got = [i.filename for i in actual.infolist()]
        if names != got:
            return f"entries differ: expected {names}, got {got}"
        for name in names:
            a, b = expected.read(name), actual.read(name)
            if name.endswith(".xml") or name.endswith(".rels"):
                try:
                    a, b = canonical(a), canonical(b)
                except ET.ParseError as e:
                    return f"{name}: not well-formed: {e}"
            if a != b:
                return f"{name} differs {first_difference(a, b)}"
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    try:
        difference = compare(sys.argv[1], sys.argv[2])
    except (OSError, zipfile.BadZipFile) as e:
        print(f"compare_packages: {e}", file=sys.stderr)
        return 1
    if difference is not None:
        print(f"{sys.argv[2]}: {difference}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
