# SPDX-License-Identifier: BSD-2-Clause
"""The keywords of the package's calls as the core's samna_options."""

import ctypes

from . import _library
from ._core import lib
from ._errors import ArgumentError

# max_stream: read the whole chain, however long the stream it makes.
UNLIMITED = "none"

_SALVAGE_OFF, _SALVAGE_CHAIN, _SALVAGE_ALL = 0, 1, 2
_LAYOUT_OFF, _LAYOUT_PLAIN, _LAYOUT_TERMINAL = 0, 1, 2
_TEXT = 0


def column_count(value):
    """width: the columns text wraps at, 0 for a line per paragraph."""
    if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < 2 ** 32:
        return value
    raise ArgumentError(f"width takes a number of columns (0 for none), not {value!r}", 1)


def stream_limit(value):
    """max_stream as samna_options has it: None for the default bounds, a number of bytes (1 or
    more), or "none" (UNLIMITED) for no limit."""
    if value is None:
        return _library.STREAM_DEFAULT
    if isinstance(value, str) and value == UNLIMITED:
        return _library.STREAM_UNLIMITED
    if isinstance(value, int) and not isinstance(value, bool) and 1 <= value < _library.STREAM_UNLIMITED:
        return value
    raise ArgumentError(f"max_stream takes a number of bytes (1 or more), None or 'none', not {value!r}", 1)


def salvage_mode(value):
    """salvage: False (off), True (repair the chain) or "all" (also carve unused blocks)."""
    if value is None or value is False:
        return _SALVAGE_OFF
    if value is True or value == "chain":
        return _SALVAGE_CHAIN
    if value == "all":
        return _SALVAGE_ALL
    raise ArgumentError(f"salvage takes False, True or 'all', not {value!r}", 1)


def layout_mode(value, format_number):
    """layout: False, True (the page on the column grid) or "terminal" (the same with SGR
    attributes); text only."""
    if value is None or value is False:
        return _LAYOUT_OFF
    if value is True or value == "plain":
        mode = _LAYOUT_PLAIN
    elif value == "terminal":
        mode = _LAYOUT_TERMINAL
    else:
        raise ArgumentError(f"layout takes False, True or 'terminal', not {value!r}", 1)
    if format_number is not None and format_number != _TEXT:
        name = lib().samna_format_name(format_number).decode()
        raise ArgumentError(f"layout applies to text only, not to {name}", 1)
    return mode


def options(*, width=0, offsets=False, title=None, max_stream=None, salvage=False, layout=False,
            format_number=None):
    """A samna_options with every field the keywords set and the rest at the core's defaults."""
    # The core's defaults, written only as far as this binding's structure goes; `size` tells
    # the core how much of it we know.
    o = _library.Options()
    lib().samna_options_init(ctypes.byref(o), ctypes.sizeof(_library.Options))
    o.width = column_count(width)
    o.offsets = 1 if offsets else 0
    o.title = title.encode() if title is not None else None
    o.max_stream = stream_limit(max_stream)
    o.salvage = salvage_mode(salvage)
    o.layout = layout_mode(layout, format_number)
    return o
