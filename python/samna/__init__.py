# SPDX-License-Identifier: BSD-2-Clause
"""Samna word-processor documents from Python, over the C interface of libsamna-convert.

Every renderer and every message is the converter core's, the same the samna tool uses:

    import samna

    text = samna.convert("letter.sam")                  # str
    html = samna.convert("letter.sam", to="html")
    odt = samna.convert("letter.sam", to="odt")         # bytes: a binary format
    samna.convert("letter.sam", to="odt", output="letter.odt")  # written whole, nothing held
    samna.info("letter.sam")["confidence"]              # "yes", as `samna info --json`
    with samna.open("letter.sam") as document:
        for paragraph in document:
            print(paragraph.index, paragraph.text)

The formats are the core's own (samna.formats()). Every call takes the core's options:
max_stream (None for the default bounds, a number of bytes, or samna.UNLIMITED), salvage (False,
True or "all"), and for text layout (True, or "terminal" for terminal attributes). Failures raise
samna.SamnaError or one of its subclasses, with the core's message. Where the library is looked
for: see samna._library.
"""

from . import _core
from ._converter import Converter
from ._document import QUEUE_BYTES, QUEUE_SIZE, Document
from ._errors import (ArgumentError, CancelledError, CharsetError, DamagedError, ExternalProgramError,
                      FilterMisfitError, FilterMissingError, InputError, LibraryNotFoundError, NotSamnaError,
                      OutOfMemoryError, OutputError, SamnaError, StoppedError)
from ._model import Attr, End, Paragraph, Run, RunKind, Tab, TabKind, Warning
from ._options import UNLIMITED
from ._result import Conversion, entry_line, summary_line
from ._threads import converter as _thread_converter

__version__ = "0.2.0"

__all__ = [
    "convert", "conversion", "info", "open", "screen", "formats", "extension", "is_binary", "library_path",
    "core_version", "report_header", "report_line", "report_summary", "report_reasons", "UNLIMITED",
    "QUEUE_SIZE", "QUEUE_BYTES", "Converter", "Conversion",
    "Document", "Paragraph", "Run", "Tab", "Warning", "RunKind", "Attr", "TabKind", "End",
    "SamnaError", "LibraryNotFoundError", "ArgumentError", "CharsetError", "FilterMissingError",
    "FilterMisfitError", "InputError", "NotSamnaError", "DamagedError", "OutputError",
    "OutOfMemoryError", "StoppedError", "ExternalProgramError", "CancelledError",
]

formats = _core.formats
is_binary = _core.is_binary


def extension(to):
    """The file name extension of a format's output, without the dot."""
    return _core.lib().samna_format_extension(_core.format_number(to)).decode()


def library_path():
    """The file libsamna-convert was loaded from."""
    return _core.lib().path


def core_version():
    """The converter core's version."""
    return _core.lib().samna_convert_version().decode()


def report_reasons():
    """The reasons a report line may give, in the core's order, each with its words:
    {"not-samna": "not a Samna document", ...}."""
    core, reasons, i = _core.lib(), {}, 0
    while True:
        reason = core.samna_report_reason(i)
        if reason is None:
            return reasons
        reasons[reason.decode()] = _core.reason_message(reason.decode())
        i += 1


def report_line(path, status_word, output_path=None, *, reason=None, message=None):
    """A report line for a file that was not converted ("skipped", with a reason such as
    "exists"), as the tool's --report writes it, with its newline."""
    return entry_line(path, status_word, reason=reason, message=message, output=output_path)


def report_summary(counts, *, interrupted=False, elapsed_seconds=0.0):
    """The closing record of a report: counts by status word ({"converted": 3, ...})."""
    return summary_line(counts, interrupted=interrupted, elapsed_seconds=elapsed_seconds)


# ---- The module's functions: a converter per thread for each charset and filter ---------------

def convert(path, to="text", *, charset=None, filter=None, width=0, offsets=False, title=None,  # noqa: A002
            strict=False, max_stream=None, salvage=False, layout=False, accept_any=False, output=None):
    """The document in format `to` (any of formats()): str for a text format, bytes for a binary
    one. output: a path (written whole through a temporary file beside it, never replacing what
    is not a regular file) or a binary stream (written chunk by chunk); the output is then not
    held in memory and None is returned. charset: the documents' single-byte charset (default
    CP437); strict: refuse a damaged document, as the tool's --strict; accept_any: convert a
    file that screening rates no Samna document, which otherwise raises NotSamnaError."""
    converter = _thread_converter(charset, filter)
    return converter.convert(path, to, width=width, offsets=offsets, title=title, strict=strict,
                             max_stream=max_stream, salvage=salvage, layout=layout, accept_any=accept_any,
                             output=output)


def conversion(path, to="text", *, charset=None, filter=None, width=0, offsets=False, title=None,  # noqa: A002
               max_stream=None, salvage=False, layout=False, output=None, strict=False):
    """As convert, but gives the whole Conversion (output, counts, warnings, report line) and
    raises nothing for a document that fails (nor screens it)."""
    converter = _thread_converter(charset, filter)
    return converter.conversion(path, to, width=width, offsets=offsets, title=title, max_stream=max_stream,
                                salvage=salvage, layout=layout, output=output, strict=strict)


def info(path, *, charset=None, filter=None, text=False, max_stream=None, salvage=False):  # noqa: A002
    """What `samna info --json` gives for the file, as a dict (text=True: the description)."""
    return _thread_converter(charset, filter).info(path, text=text, max_stream=max_stream, salvage=salvage)


def open(path, *, charset=None, filter=None, queue_size=QUEUE_SIZE, queue_bytes=QUEUE_BYTES,  # noqa: A001,A002
         max_stream=None, salvage=False):
    """The document's paragraphs: `with samna.open(path) as d: for p in d: ...` (see Document)."""
    converter = Converter(charset=charset, filter=filter)
    try:
        return converter.open(path, queue_size=queue_size, queue_bytes=queue_bytes, max_stream=max_stream,
                              salvage=salvage, _owns=True)
    except BaseException:
        converter.close()
        raise


def screen(path, *, charset=None, filter=None, max_stream=None, salvage=False):  # noqa: A002
    """Whether the file can be a Samna document at all, from its first block: "probably" or
    "no", or None when it cannot be read."""
    return _thread_converter(charset, filter).screen(path, max_stream=max_stream, salvage=salvage)[0]


def report_header(tool_version=None, options=None, *, charset=None, filter=None):  # noqa: A002
    """The first line of a migration report, as the tool's --report writes it."""
    return _thread_converter(charset, filter).report_header(tool_version, options)
