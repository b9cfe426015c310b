# SPDX-License-Identifier: BSD-2-Clause
"""What every part of the package needs of the core: the loaded library, its texts, the formats."""

import os

from . import _library
from ._errors import ArgumentError

OK = 0
NOT_SAMNA = 6
OUTPUT = 8
MEMORY = 9
STOPPED = 10
CANCELLED = 12


def lib():
    return _library.load()


def text(value):
    """A string of the core (UTF-8 bytes) as str; None stays None."""
    return None if value is None else value.decode("utf-8", "replace")


def status_message(status):
    return text(lib().samna_status_message(status))


def reason_message(reason):
    """The words of a report reason ("not-samna": "not a Samna document"); None for none."""
    return text(lib().samna_report_reason_message(reason.encode()))


def formats():
    """The names of the formats the core renders, in its order ("text", "markdown", ...)."""
    core, names, i = lib(), [], 0
    while True:
        name = core.samna_format_name(i)
        if name is None:
            return names
        names.append(name.decode())
        i += 1


def format_number(to):
    number = lib().samna_format_from_name(to.encode() if isinstance(to, str) else b"")
    if number < 0:
        raise ArgumentError(f"unknown format {to!r}: the formats are {', '.join(formats())}", 1)
    return number


# The formats whose output is text; any other format (a newer core may add some) gives bytes,
# unless the core itself says which ones are binary.
_TEXT_FORMATS = frozenset({"text", "markdown", "html", "rtf", "events", "fodt"})


def is_binary(to):
    """Whether a conversion into this format gives bytes (str otherwise)."""
    number = format_number(to)
    ask = lib().optional.get("samna_format_binary")
    if ask is not None:
        return ask(number) != 0
    return to not in _TEXT_FORMATS


def c_input(source, name):
    """The samna_input of a path (str, bytes or os.PathLike) or an open file descriptor (int),
    and what must stay alive while the core uses it."""
    c = _library.Input()
    if isinstance(source, int) and not isinstance(source, bool):
        c.path, c.fd = None, source
        c.name = os.fsencode(name) if name is not None else f"fd {source}".encode()
        return c, c.name
    path = os.fsencode(os.fspath(source))
    c.path, c.fd = path, -1
    c.name = os.fsencode(name) if name is not None else None
    return c, (path, c.name)


def display_name(source, name):
    """The input as messages name it: the name given, the path, or "fd N"."""
    if name is not None:
        return os.fsdecode(name)
    if isinstance(source, int) and not isinstance(source, bool):
        return f"fd {source}"
    return os.fsdecode(os.fspath(source))
