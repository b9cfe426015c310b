"""Samna word-processor documents from Python, over the C interface of libsamna-convert.

Every renderer and every message is the converter core's, the same the samna tool uses:

    import samna

    text = samna.convert("letter.sam")                  # str
    html = samna.convert("letter.sam", to="html")
    odt = samna.convert("letter.sam", to="odt")         # bytes: a binary format
    samna.info("letter.sam")["confidence"]              # "yes", as `samna info --json`
    with samna.open("letter.sam") as document:
        for paragraph in document:
            print(paragraph.index, paragraph.text)

The formats are the core's own (samna.formats()). Failures raise samna.SamnaError or one of its
subclasses, with the core's message. Where the library is looked for: see samna._library.
"""

import ctypes
import json
import os
import queue
import threading
from dataclasses import dataclass, field
from enum import IntEnum, IntFlag

from . import _library
from ._errors import (ArgumentError, CharsetError, DamagedError, ExternalProgramError,
                      FilterMisfitError, FilterMissingError, InputError, LibraryNotFoundError,
                      NotSamnaError, OutOfMemoryError, OutputError, SamnaError, StoppedError,
                      error_for)

__version__ = "0.1.0"

__all__ = [
    "convert", "conversion", "info", "open", "formats", "extension", "is_binary", "library_path",
    "core_version", "report_header", "report_line", "screen", "Converter", "Conversion", "Document", "Paragraph", "Run",
    "Tab", "Warning", "RunKind", "Attr", "TabKind", "End",
    "SamnaError", "LibraryNotFoundError", "ArgumentError", "CharsetError", "FilterMissingError",
    "FilterMisfitError", "InputError", "NotSamnaError", "DamagedError", "OutputError",
    "OutOfMemoryError", "StoppedError", "ExternalProgramError",
]

_OK = 0


# ---- The paragraph model --------------------------------------------------------------------

class RunKind(IntEnum):
    TEXT = 0
    TAB = 1
    NO_BREAK_SPACE = 2
    SOFT_HYPHEN = 3
    PAGE_NUMBER = 4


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
    CAPPED = 4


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


@dataclass(frozen=True)
class Warning:  # noqa: A001 - the core's word for it
    kind: str  # "damage", "note" or "charset"
    message: str
    stream_offset: int  # -1 when unknown
    file_offset: int  # -1 when unknown


# ---- Helpers ---------------------------------------------------------------------------------

def _lib():
    return _library.load()


def _text(value):
    return None if value is None else value.decode("utf-8", "replace")


class _Sink:
    """A write callback that collects the bytes; keep the object alive while the core writes."""

    def __init__(self):
        self.parts = []
        self.callback = _library.WRITE_FN(self._write)

    def _write(self, user, data, size):
        self.parts.append(ctypes.string_at(data, size))
        return 0

    def bytes(self):
        return b"".join(self.parts)


def _input(source, name):
    """The samna_input of a path (str, bytes or os.PathLike) or an open file descriptor (int)."""
    c = _library.Input()
    if isinstance(source, int):
        c.path, c.fd = None, source
        c.name = os.fsencode(name) if name is not None else f"fd {source}".encode()
        return c, source
    path = os.fsencode(os.fspath(source))
    c.path, c.fd = path, -1
    c.name = os.fsencode(name) if name is not None else None
    return c, path


def formats():
    """The names of the formats the core renders, in its order ("text", "markdown", ...)."""
    lib, names, i = _lib(), [], 0
    while True:
        name = lib.samna_format_name(i)
        if name is None:
            return names
        names.append(name.decode())
        i += 1


def _format_number(to):
    number = _lib().samna_format_from_name(to.encode() if isinstance(to, str) else b"")
    if number < 0:
        raise ArgumentError(f"unknown format {to!r}: the formats are {', '.join(formats())}", 1)
    return number


def extension(to):
    """The file name extension of a format's output, without the dot."""
    return _lib().samna_format_extension(_format_number(to)).decode()


# The formats whose output is text; any other format (a newer core may add some) gives bytes,
# unless the core itself says which ones are binary.
_TEXT_FORMATS = frozenset({"text", "markdown", "html", "rtf", "events"})


def is_binary(to):
    """Whether convert() gives bytes for this format (str otherwise)."""
    number = _format_number(to)
    ask = _lib().optional.get("samna_format_binary")
    if ask is not None:
        return ask(number) != 0
    return to not in _TEXT_FORMATS


def library_path():
    """The file libsamna-convert was loaded from."""
    return _lib().path


def core_version():
    """The converter core's version."""
    return _lib().samna_convert_version().decode()


# ---- Results -----------------------------------------------------------------------------------

class _Result:
    """Owns a samna_result."""

    def __init__(self, pointer):
        if not pointer:
            raise OutOfMemoryError(_lib().samna_status_message(9).decode(), 9)
        self._pointer = pointer

    def __del__(self):
        pointer, self._pointer = getattr(self, "_pointer", None), None
        if pointer:
            try:
                _lib().samna_result_free(pointer)
            except Exception:  # the interpreter is shutting down
                pass

    @property
    def status(self):
        return _lib().samna_result_status(self._pointer)

    @property
    def message(self):
        return _text(_lib().samna_result_message(self._pointer))

    @property
    def confidence(self):
        return _text(_lib().samna_result_confidence(self._pointer))

    def error(self):
        return error_for(self.status, self.message) if self.status != _OK else None

    def summary(self):
        lib, r = _lib(), self._pointer
        warnings = tuple(
            Warning(_text(lib.samna_result_warning_kind(r, i)), _text(lib.samna_result_warning_message(r, i)),
                    lib.samna_result_warning_stream_offset(r, i), lib.samna_result_warning_file_offset(r, i))
            for i in range(lib.samna_result_warning_count(r)))
        return dict(status=self.status, message=self.message if self.status != _OK else None,
                    confidence=self.confidence, paragraphs=lib.samna_result_paragraphs(r),
                    characters=lib.samna_result_characters(r), bytes_in=lib.samna_result_bytes_in(r),
                    bytes_out=lib.samna_result_bytes_out(r), sha256_in=_text(lib.samna_result_sha256_in(r)),
                    sha256_out=_text(lib.samna_result_sha256_out(r)), warnings=warnings)


@dataclass
class Conversion:
    """What one conversion gave: the output (None when it failed), the core's counts, hashes and
    warnings, and its report line as the tool's --report writes it."""
    path: str
    format: str
    output: object
    status: int
    message: object
    confidence: str
    paragraphs: int
    characters: int
    bytes_in: int
    bytes_out: int
    sha256_in: object
    sha256_out: object
    warnings: tuple = ()
    _result: object = field(default=None, repr=False, compare=False)

    @property
    def ok(self):
        return self.status == _OK

    def status_word(self, strict=False):
        """"converted", "warnings" or "failed", as the tool judges a file."""
        if self.status != _OK:
            return "failed"
        if not self.warnings and self.confidence != "no":
            return "converted"
        return "failed" if strict else "warnings"

    def check(self, strict=False):
        """Raises the exception of a failed conversion; with strict, also for a file that is no
        Samna document and for a damaged one, as the tool's --strict refuses them."""
        if self.status != _OK:
            raise error_for(self.status, self.message)
        if strict and self.status_word(strict) == "failed":
            if self.confidence == "no":
                raise NotSamnaError(f"{self.path}: {_lib().samna_status_message(6).decode()}", 6)
            if any(w.kind == "damage" for w in self.warnings):
                raise DamagedError(f"{self.path}: {_lib().samna_status_message(7).decode()}", 7)
            raise SamnaError(f"{self.path}: {self.warnings[0].message}", None)
        return self

    def report_line(self, path=None, output_path=None, strict=False):
        """The JSON line the tool's --report writes for this file (with its newline). path: the
        path to write into it (default: the one converted); output_path: where the output went."""
        status_word = self.status_word(strict)
        return _report_line(path if path is not None else self.path, status_word,
                            output_path if status_word != "failed" else None, self._result)


def _report_line(path, status_word, output_path, result):
    sink = _Sink()
    out = os.fsencode(output_path) if output_path is not None else None
    if _lib().samna_report_line(os.fsencode(path), status_word.encode(), out,
                                result._pointer if result is not None else None, sink.callback, None) != 0:
        raise OutputError("cannot write the report line", 8)
    return sink.bytes().decode("utf-8")


def report_line(path, status_word, output_path=None):
    """A report line for a file that was not converted (status_word "skipped", say), as the
    tool's --report writes it, with its newline."""
    return _report_line(path, status_word, output_path, None)


# ---- The converter ---------------------------------------------------------------------------

class Converter:
    """A loaded filter and a charset. A converter promises nothing about threads: use one per
    thread (the module's functions keep one per thread for each charset and filter)."""

    def __init__(self, charset=None, filter=None):  # noqa: A002 - the tool's option name
        lib = _lib()
        self._pointer = lib.samna_converter_new(
            os.fsencode(filter) if filter is not None else None,
            charset.encode() if charset is not None else None)
        if not self._pointer:
            raise OutOfMemoryError(lib.samna_status_message(9).decode(), 9)
        status = lib.samna_converter_status(self._pointer)
        if status != _OK:
            message = _text(lib.samna_converter_error(self._pointer))
            self.close()
            raise error_for(status, message)

    def close(self):
        pointer, self._pointer = getattr(self, "_pointer", None), None
        if pointer:
            _lib().samna_converter_free(pointer)

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter is shutting down
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _live(self):
        if not self._pointer:
            raise ArgumentError("the converter is closed", 1)
        return self._pointer

    @property
    def identity(self):
        """What was loaded: the filter's path, SHA-256, id, build date and time, and the charset."""
        i = _lib().samna_converter_identity(self._live()).contents
        return dict(path=_text(i.path), sha256=_text(i.sha256), filter_id=i.filter_id,
                    build_date=_text(i.build_date), build_time=_text(i.build_time), charset=_text(i.charset))

    def conversion(self, source, to="text", *, width=0, offsets=False, title=None, name=None):
        """Converts a document and gives the whole Conversion; raises only for an unknown format."""
        number = _format_number(to)
        options = _library.ConvertOptions(width, 1 if offsets else 0, title.encode() if title is not None else None)
        c_input, keep = _input(source, name)
        sink = _Sink()
        result = _Result(_lib().samna_convert(self._live(), ctypes.byref(c_input), number,
                                              ctypes.byref(options), sink.callback, None))
        del keep
        summary = result.summary()
        output = None
        if summary["status"] == _OK:
            data = sink.bytes()
            output = data if is_binary(to) else data.decode("utf-8")
        path = os.fsdecode(source) if not isinstance(source, int) else (name or f"fd {source}")
        return Conversion(path=path, format=to, output=output, _result=result, **summary)

    def convert(self, source, to="text", *, width=0, offsets=False, title=None, strict=False, name=None):
        """The document in format `to`: str for a text format, bytes for a binary one."""
        return self.conversion(source, to, width=width, offsets=offsets, title=title,
                               name=name).check(strict).output

    def info(self, source, *, text=False, name=None):
        """What `samna info --json` prints, as a dict; with text=True the human-readable
        description as a str."""
        c_input, keep = _input(source, name)
        sink = _Sink()
        result = _Result(_lib().samna_info(self._live(), ctypes.byref(c_input), 0 if text else 1,
                                           sink.callback, None))
        del keep
        error = result.error()
        if error is not None:
            raise error
        out = sink.bytes().decode("utf-8")
        return out if text else json.loads(out)

    def screen(self, source, *, name=None):
        """How info rates the file, without writing anything: (confidence, the core's result).
        The confidence is None when the file could not be read; the result then tells why."""
        c_input, keep = _input(source, name)
        result = _Result(_lib().samna_info(self._live(), ctypes.byref(c_input), 0,
                                           _library.WRITE_FN(lambda user, data, size: 0), None))
        del keep
        return (result.confidence if result.status == _OK else None), result

    def open(self, source, *, queue_size=64, name=None):
        """The document's paragraphs, read on a thread of their own; this converter is busy until
        the document is closed."""
        return Document(self, source, queue_size=queue_size, name=name)

    def report_header(self, tool_version=None, options=None):
        """The first line of a migration report as the tool writes it (with its newline): this
        converter's filter and charset, the tool_version given (default: this package's), and
        the options (a dict, written as JSON)."""
        sink = _Sink()
        options_json = json.dumps(options, separators=(",", ":")).encode() if options is not None else None
        if _lib().samna_report_header(self._live(), (tool_version or __version__).encode(), options_json,
                                      sink.callback, None) != 0:
            raise OutputError("cannot write the report header", 8)
        return sink.bytes().decode("utf-8")


# ---- Reading paragraphs ------------------------------------------------------------------------

class _End:
    def __init__(self, result=None, error=None):
        self.result, self.error = result, error


class Document:
    """An open document: iterating gives its Paragraphs in order. The core hands paragraphs to a
    callback inside one read call; a worker thread makes that call and passes each paragraph
    through a bounded queue, so memory stays bounded however long the document. Closing (or
    leaving the with block) before the end cancels the read and waits for the thread; a
    converter opened for the document is released with it."""

    def __init__(self, converter, source, *, queue_size=64, name=None, owns_converter=False):
        self._converter = converter
        self._owns = owns_converter
        self._input, self._keep = _input(source, name)
        self._queue = queue.Queue(maxsize=max(1, queue_size))
        self._cancel = threading.Event()
        self._done = False
        self.result = None  # the core's counts and warnings, once the document is read to its end
        self._callback = _library.PARAGRAPH_FN(self._on_paragraph)
        self._thread = threading.Thread(target=self._read, name="samna-read", daemon=True)
        self._thread.start()

    def _read(self):
        try:
            result = _Result(_lib().samna_read(self._converter._live(), ctypes.byref(self._input),
                                               self._callback, None))
            item = _End(result=result)
        except BaseException as error:  # handed to the reading thread
            item = _End(error=error)
        self._put(item, final=True)

    def _put(self, item, final=False):
        while True:
            if self._cancel.is_set() and not final:
                return False
            try:
                self._queue.put(item, timeout=0.05)
                return True
            except queue.Full:
                if self._cancel.is_set():
                    return False

    def _on_paragraph(self, user, paragraph):
        try:
            return 0 if self._put(Paragraph._from_c(paragraph.contents)) else 1
        except BaseException as error:
            self._failure = error
            return 1

    def __iter__(self):
        return self

    def __next__(self):
        if self._done:
            raise StopIteration
        item = self._queue.get()
        if not isinstance(item, _End):
            return item
        self._done = True
        self._thread.join()
        self._release()
        if item.error is not None:
            raise item.error
        failure = getattr(self, "_failure", None)
        if failure is not None:
            raise failure
        error = item.result.error()
        self.result = item.result.summary()
        if error is not None:
            raise error
        raise StopIteration

    def paragraphs(self):
        """All paragraphs, read to the end."""
        return list(self)

    def close(self):
        if not self._done:
            self._cancel.set()
            while self._thread.is_alive():
                try:
                    self._queue.get(timeout=0.05)
                except queue.Empty:
                    pass
            self._thread.join()
            self._done = True
        self._release()

    def _release(self):
        if self._owns and self._converter is not None:
            self._converter.close()
        self._converter = None if self._owns else self._converter

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_thread", None) is not None:
            self.close()


# ---- The module's functions: a converter per thread for each charset and filter ---------------

_local = threading.local()


def _converter(charset, filter):  # noqa: A002
    cache = getattr(_local, "converters", None)
    if cache is None:
        cache = _local.converters = {}
    key = (charset, filter)
    if key not in cache:
        cache[key] = Converter(charset=charset, filter=filter)
    return cache[key]


def convert(path, to="text", *, charset=None, filter=None, width=0, offsets=False, title=None,  # noqa: A002
            strict=False):
    """The document in format `to` (any of formats()): str for a text format, bytes for a binary
    one. charset: the documents' single-byte charset (default CP437); strict: refuse a file that
    is no Samna document or is damaged, as the tool's --strict."""
    return _converter(charset, filter).convert(path, to, width=width, offsets=offsets, title=title,
                                               strict=strict)


def conversion(path, to="text", *, charset=None, filter=None, width=0, offsets=False, title=None):  # noqa: A002
    """As convert, but gives the whole Conversion (output, counts, warnings, report line) and
    raises nothing for a document that fails."""
    return _converter(charset, filter).conversion(path, to, width=width, offsets=offsets, title=title)


def info(path, *, charset=None, filter=None, text=False):  # noqa: A002
    """What `samna info --json` gives for the file, as a dict (text=True: the description)."""
    return _converter(charset, filter).info(path, text=text)


def open(path, *, charset=None, filter=None, queue_size=64):  # noqa: A001,A002
    """The document's paragraphs: `with samna.open(path) as d: for p in d: ...`."""
    converter = Converter(charset=charset, filter=filter)
    return Document(converter, path, queue_size=queue_size, owns_converter=True)


def screen(path, *, charset=None, filter=None):  # noqa: A002
    """How info rates the file: "yes", "probably", "no", or None when it cannot be read."""
    return _converter(charset, filter).screen(path)[0]


def report_header(tool_version=None, options=None, *, charset=None, filter=None):  # noqa: A002
    """The first line of a migration report, as the tool's --report writes it."""
    return _converter(charset, filter).report_header(tool_version, options)
