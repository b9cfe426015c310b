# SPDX-License-Identifier: BSD-2-Clause
"""Samna documents written byte by byte for the tests that need them large: records of text
lines in a body, packed into 512-byte blocks listed by IndexPages, as the project's writer
(tools/writer) lays them out."""

import struct

BLOCK_SIZE = 512
BLOCKS_PER_PAGE = 254
ENTRIES_PER_PAGE = 253
SIGNATURE = 0x531A
MOST_BLOCK = 32767  # block numbers are signed 16-bit words

MARKER = 0xF5
TEXT_LINE = 1
BODY_START = 0xFE
END = 0xFF
LINE_HEADER_SKIPPED = 12
BREAK = b"\x11"
# A line's codes beyond this many are the implementer's; the writer's lines stay within it.
LINE_CODES = 200
RUN_MOST = 255


def record(kind, payload):
    return bytes([MARKER, kind]) + struct.pack("<H", len(payload)) + payload


def text_line(codes, attr=0, format_number=0):
    """A text-variant line in runs of one attribute byte."""
    runs = b"".join(bytes([attr, min(RUN_MOST, len(codes) - at)]) for at in range(0, max(1, len(codes)), RUN_MOST))
    payload = bytes([format_number]) + bytes(LINE_HEADER_SKIPPED) + b"\x01" + struct.pack("<h", len(codes))
    return record(TEXT_LINE, payload + codes + runs)


def paragraph_lines(codes, broken=True):
    """A paragraph's text as lines of LINE_CODES codes, the last with the paragraph break."""
    codes = codes + (BREAK if broken else b"")
    return b"".join(text_line(codes[at:at + LINE_CODES]) for at in range(0, len(codes), LINE_CODES))


def body(paragraphs, broken=True):
    """The logical stream of a document of these paragraphs (bytes of character codes each)."""
    return record(BODY_START, b"") + b"".join(paragraph_lines(p, broken) for p in paragraphs) + bytes([MARKER, END])


def pack(logical):
    """The file: the stream in data blocks in file order, listed by as many IndexPages as it
    needs, each led by its IndexBlock; the last says no page follows."""
    count = max(1, -(-len(logical) // BLOCK_SIZE))
    numbers = [n for n in range(1, count + count // ENTRIES_PER_PAGE + 2) if n % BLOCKS_PER_PAGE != 0][:count]
    if numbers[-1] > MOST_BLOCK:
        raise ValueError("too large for a Samna file")
    pages = -(-count // ENTRIES_PER_PAGE)
    image = bytearray((numbers[-1] + 1) * BLOCK_SIZE)
    for page in range(pages):
        entries = numbers[page * ENTRIES_PER_PAGE:(page + 1) * ENTRIES_PER_PAGE]
        index = struct.pack("<HhH", SIGNATURE if page == 0 else 0, 1 if page + 1 < pages else 0, 0)
        index += struct.pack(f"<{len(entries)}h", *entries)
        at = page * BLOCKS_PER_PAGE * BLOCK_SIZE
        image[at:at + len(index)] = index
    for i, n in enumerate(numbers):
        data = logical[i * BLOCK_SIZE:(i + 1) * BLOCK_SIZE]
        image[n * BLOCK_SIZE:n * BLOCK_SIZE + len(data)] = data
    return bytes(image)


def long_paragraphs(count, characters, broken=True):
    """A document of `count` paragraphs of `characters` letters each, in lines of LINE_CODES."""
    text = (b"abcdefghij" * (characters // 10 + 1))[:characters]
    return pack(body([text] * count, broken))
