# SPDX-License-Identifier: BSD-2-Clause
"""The paragraph model: what samna.open gives, made from the core's samna_paragraph."""

import ctypes
from dataclasses import dataclass
from enum import IntEnum, IntFlag


class RunKind(IntEnum):
    TEXT = 0
    TAB = 1
    NO_BREAK_SPACE = 2
    SOFT_HYPHEN = 3
    PAGE_NUMBER = 4
    GAP = 5  # salvage joined the text across missing data here; no text


class Attr(IntFlag):
    NONE = 0
    BOLD = 0x01
    ITALIC = 0x02
    UNDERLINE = 0x04
    SUPERSCRIPT = 0x08
    SUBSCRIPT = 0x10


class TabKind(IntEnum):
    LEFT = 0
    DECIMAL = 1


class End(IntEnum):
    """How a paragraph ended."""
    BREAK = 1
    DOCUMENT = 2
    DAMAGED = 3
    CAPPED = 4  # cut at the length cap; the paragraph goes on in the next one
    STOPPED = 5  # reading stopped here: the stream limit, or a cancel


def _enum(cls, value):
    try:
        return cls(value)
    except ValueError:
        return value


@dataclass(frozen=True)
class Run:
    """A stretch of text with one set of attributes, or one special character (whose text is
    its plain-text rendering)."""
    kind: RunKind
    attrs: Attr
    text: str


@dataclass(frozen=True)
class Tab:
    kind: TabKind
    position: int  # twips from the left edge


@dataclass(frozen=True)
class Paragraph:
    """One paragraph: its runs, tab stops, margins and indents (twips), and how it ended."""
    index: int
    runs: tuple
    tabs: tuple
    left_margin: int
    right_margin: int
    left_indent: int
    first_indent: int
    right_indent: int
    end: End

    @property
    def text(self):
        return "".join(run.text for run in self.runs)

    @classmethod
    def _from_c(cls, p):
        runs = tuple(
            Run(_enum(RunKind, r.kind), Attr(r.attrs),
                ctypes.string_at(r.text, r.size).decode("utf-8", "replace") if r.size else "")
            for r in (p.runs[i] for i in range(p.run_count)))
        tabs = tuple(Tab(_enum(TabKind, t.kind), t.position) for t in (p.tabs[i] for i in range(p.tab_count)))
        return cls(p.index, runs, tabs, p.left_margin, p.right_margin, p.left_indent, p.first_indent,
                   p.right_indent, _enum(End, p.end))


# What a Run or a Tab costs in Python beyond its text, about: the objects and their references.
PART_COST = 256


def paragraph_cost(p):
    """About the memory the Paragraph made from the core's paragraph p will hold, in bytes: its
    text (as str holds it, at least a byte a character) and a share for each run and tab stop."""
    runs = p.runs
    return sum(runs[i].size for i in range(p.run_count)) + PART_COST * (p.run_count + p.tab_count + 1)


@dataclass(frozen=True)
class Warning:  # noqa: A001 - the core's word for it
    kind: str  # "damage", "note", "charset", "limit" or "salvage"
    message: str
    stream_offset: int  # -1 when unknown
    file_offset: int  # -1 when unknown
