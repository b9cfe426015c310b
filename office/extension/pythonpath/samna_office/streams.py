# SPDX-License-Identifier: BSD-2-Clause
"""The office's byte streams: a document's first bytes, the whole of it as a file the core can
read, and bytes handed back to the office as a stream of its own."""

import os
import tempfile

import uno

# How much one read asks the office's stream for.
CHUNK_BYTES = 1 << 16


def _read(stream, count):
    """Up to count bytes of an XInputStream; fewer only at its end."""
    got, data = stream.readBytes(None, count)
    return data.value[:got] if got > 0 else b""


def rewind(stream):
    """Back to the stream's first byte, where the office's next reader expects to start."""
    if hasattr(stream, "seek"):
        stream.seek(0)


def head(stream, count):
    """The stream's first count bytes (fewer for a shorter stream), leaving it at its start."""
    rewind(stream)
    parts, wanted = [], count
    while wanted > 0:
        part = _read(stream, wanted)
        if not part:
            break
        parts.append(part)
        wanted -= len(part)
    rewind(stream)
    return b"".join(parts)


def _anonymous_file():
    """A temporary file without a name, removed once it is closed: its descriptor."""
    handle = tempfile.TemporaryFile(prefix="samna-")
    descriptor = os.dup(handle.fileno())
    handle.close()
    return descriptor


def copy_to_file(stream, limit=None):
    """The stream from its first byte (at most limit bytes of it) in a temporary file: its
    descriptor, at offset 0. The caller closes it; the stream is left at its start."""
    descriptor = _anonymous_file()
    try:
        rewind(stream)
        left = limit
        while left is None or left > 0:
            part = _read(stream, CHUNK_BYTES if left is None else min(CHUNK_BYTES, left))
            if not part:
                break
            if left is not None:
                left -= len(part)
            view = memoryview(part)
            while view:
                view = view[os.write(descriptor, view):]
        rewind(stream)
        os.lseek(descriptor, 0, os.SEEK_SET)
        return descriptor
    except BaseException:
        os.close(descriptor)
        raise


def input_stream(context, data):
    """The bytes as a com.sun.star.io.XInputStream of the office's own."""
    return context.ServiceManager.createInstanceWithArgumentsAndContext(
        "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(data),), context)
