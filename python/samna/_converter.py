# SPDX-License-Identifier: BSD-2-Clause
"""The converter: a loaded filter and a charset, and every call of the core made through it."""

import contextlib
import ctypes
import json
import os
import threading

from . import _options
from ._core import MEMORY, NOT_SAMNA, OK, c_input, display_name, format_number, is_binary, lib, status_message, \
    text
from ._document import QUEUE_BYTES, QUEUE_SIZE, Document
from ._errors import ArgumentError, NotSamnaError, OutOfMemoryError, OutputError, error_for
from ._output import FileTarget, MemoryTarget, OutputProblem, StreamTarget, identity, is_path
from ._result import Conversion, Result, header_line, verdict

_NOT_SAMNA_HINT = "(accept_any=True converts it all the same)"


class Converter:
    """A loaded filter and a charset. A converter does one call at a time: use one per thread
    (the module's functions keep one per thread for each charset and filter); a document opened
    from it keeps it busy until the document is closed. close() cancels what runs on it, waits
    for it, documents' reads included, and frees it; it is safe from any thread."""

    def __init__(self, charset=None, filter=None):  # noqa: A002 - the tool's option name
        core = lib()
        self._lock = threading.Condition()
        self._calls = 0  # calls of the core running on the converter
        self._callers = set()  # the threads making them
        self._readers = set()  # documents reading from it
        self._closing = False
        self._free_when_idle = False
        self._pointer = core.samna_converter_new(
            os.fsencode(filter) if filter is not None else None,
            charset.encode() if charset is not None else None)
        if not self._pointer:
            raise OutOfMemoryError(status_message(MEMORY), MEMORY)
        status = core.samna_converter_status(self._pointer)
        if status != OK:
            message = text(core.samna_converter_error(self._pointer))
            self.close()
            raise error_for(status, message)

    # ---- Its life: calls counted, closed once none runs ---------------------------------------

    @contextlib.contextmanager
    def _use(self):
        """The converter's pointer, for one call of the core: a close waits for it to return."""
        me = threading.get_ident()
        with self._lock:
            if not self._pointer or self._closing:
                raise ArgumentError("the converter is closed", 1)
            self._calls += 1
            self._callers.add(me)
            pointer = self._pointer
        try:
            yield pointer
        finally:
            with self._lock:
                self._calls -= 1
                self._callers.discard(me)
                free = self._calls == 0 and self._free_when_idle
                self._lock.notify_all()
            if free:
                self._free()

    def _register(self, reader):
        with self._lock:
            if not self._pointer or self._closing:
                raise ArgumentError("the converter is closed", 1)
            self._readers.add(reader)

    def _unregister(self, reader):
        with self._lock:
            self._readers.discard(reader)

    def _cancel(self, cancelled):
        """samna_converter_cancel, while the converter lives; a close's cancel is never cleared."""
        with self._lock:
            if self._pointer and not (self._closing and not cancelled):
                lib().samna_converter_cancel(self._pointer, 1 if cancelled else 0)

    def _free(self):
        with self._lock:
            pointer, self._pointer = self._pointer, None
            self._free_when_idle = False
        if pointer:
            lib().samna_converter_free(pointer)

    def close(self):
        lock = getattr(self, "_lock", None)
        if lock is None:
            return
        with lock:
            if not self._pointer or self._closing:
                return
            self._closing = True
            readers = list(self._readers)
            lib().samna_converter_cancel(self._pointer, 1)
            inside = threading.get_ident() in self._callers
            if inside:
                # Called from one of its own callbacks: freed when that call returns.
                self._free_when_idle = True
        for reader in readers:
            reader.stop(cancelled=True)
        if inside:
            return
        with lock:
            while self._calls:
                lock.wait()
        self._free()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter is shutting down
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def closed(self):
        return not self._pointer or self._closing

    # ---- What it does ---------------------------------------------------------------------------

    @property
    def identity(self):
        """What was loaded: the filter's path, SHA-256, id, build date and time, and the charset."""
        with self._use() as pointer:
            i = lib().samna_converter_identity(pointer).contents
            return dict(path=text(i.path), sha256=text(i.sha256), filter_id=i.filter_id,
                        build_date=text(i.build_date), build_time=text(i.build_time), charset=text(i.charset))

    def check_format(self, to):
        """Raises ExternalProgramError when a program the format needs (soffice for pdf) is
        missing, with a message naming it and its package."""
        number = format_number(to)
        with self._use() as pointer:
            result = Result(lib().samna_converter_check_format(pointer, number))
        error = result.error()
        if error is not None:
            raise error

    def screen(self, source, *, name=None, max_stream=None, salvage=False):
        """Whether the file can be a Samna document at all, from its first block: (confidence,
        the core's result). The confidence is "no" or "probably", or None when the file could
        not be read; the result then tells why."""
        options = _options.options(max_stream=max_stream, salvage=salvage)
        c, keep = c_input(source, name)
        with self._use() as pointer:
            result = Result(lib().samna_screen(pointer, ctypes.byref(c), ctypes.byref(options)))
        del keep
        return (result.confidence if result.status == OK else None), result

    def refuse_foreign(self, source, *, name=None, salvage=False):
        """Raises NotSamnaError for a file screening rates no Samna document, and the error of
        one that cannot be read."""
        confidence, result = self.screen(source, name=name, salvage=salvage)
        if confidence is None:
            raise result.error()
        if confidence == "no":
            raise NotSamnaError(f"{display_name(source, name)}: {status_message(NOT_SAMNA)} {_NOT_SAMNA_HINT}",
                                NOT_SAMNA)

    def _render(self, source, number, options, target, name):
        c, keep = c_input(source, name)
        with self._use() as pointer:
            result = Result(lib().samna_convert_with(pointer, ctypes.byref(c), number, ctypes.byref(options),
                                                     target.callback, None))
        del keep
        return result

    def render(self, source, to, options, target, *, strict=False, name=None):
        """Converts into target (see samna._output) and judges the conversion as the tool does:
        the Conversion, with the target finished (its output kept, or discarded). A target that
        cannot be written raises OutputProblem, with the core's result when there is one."""
        result = self._render(source, format_number(to), options, target, name)
        summary = result.summary()
        _, _, keep = verdict(summary["status"], summary["confidence"], summary["warnings"], strict)
        try:
            if target.error is not None:
                target.discard()
                if not isinstance(target.error, Exception):
                    raise target.error  # KeyboardInterrupt and its kind, inside a write of the caller's
                raise target.write_problem() from target.error
            data = target.finish(keep)
        except OutputProblem as problem:
            problem.result = result
            raise
        output = None
        if data is not None:
            output = data if is_binary(to) else data.decode("utf-8")
        written = target.name if isinstance(target, FileTarget) and keep else None
        return Conversion(path=display_name(source, name), format=to, output=output, _result=result,
                          written_to=written, **summary)

    def conversion(self, source, to="text", *, width=0, offsets=False, title=None, name=None, max_stream=None,
                   salvage=False, layout=False, output=None, strict=False):
        """Converts a document and gives the whole Conversion; raises only for a wrong argument
        and for an output that cannot be written. output: None (the Conversion holds it), a
        path (written whole through a temporary file beside it, or not at all) or a binary
        stream (written chunk by chunk as the core makes it); strict: an output the tool's
        --strict would refuse is not written."""
        number = format_number(to)
        options = _options.options(width=width, offsets=offsets, title=title, max_stream=max_stream,
                                   salvage=salvage, layout=layout, format_number=number)
        target = _target(output, strict)
        try:
            if isinstance(target, FileTarget):
                target.plan(identity(source))
                target.open()
            return self.render(source, to, options, target, strict=strict, name=name)
        except OutputProblem as problem:
            raise OutputError(f"{display_name(source, name)}: {problem.message}", 8) from problem.__cause__
        finally:
            target.discard()

    def convert(self, source, to="text", *, width=0, offsets=False, title=None, strict=False, name=None,
                max_stream=None, salvage=False, layout=False, accept_any=False, output=None):
        """The document in format `to`: str for a text format, bytes for a binary one; with
        output (a path or a binary stream), None once it is written there. A file screening
        rates no Samna document raises NotSamnaError, unless accept_any."""
        if not accept_any:
            self.refuse_foreign(source, name=name, salvage=salvage)
        conversion = self.conversion(source, to, width=width, offsets=offsets, title=title, name=name,
                                     max_stream=max_stream, salvage=salvage, layout=layout, output=output,
                                     strict=strict)
        return conversion.check(strict).output

    def info(self, source, *, text=False, name=None, max_stream=None, salvage=False):
        """What `samna info --json` prints, as a dict; with text=True the human-readable
        description as a str."""
        options = _options.options(max_stream=max_stream, salvage=salvage)
        c, keep = c_input(source, name)
        target = MemoryTarget()
        with self._use() as pointer:
            result = Result(lib().samna_info_with(pointer, ctypes.byref(c), 0 if text else 1, ctypes.byref(options),
                                                  target.callback, None))
        del keep
        error = result.error()
        if error is not None:
            raise error
        out = target.finish(True).decode("utf-8")
        return out if text else json.loads(out)

    def open(self, source, *, queue_size=QUEUE_SIZE, queue_bytes=QUEUE_BYTES, name=None, max_stream=None,
             salvage=False, _owns=False):
        """The document's paragraphs, read on a thread of their own into a bounded queue (see
        Document); this converter is busy until the document is closed."""
        return Document(self, source, queue_size=queue_size, queue_bytes=queue_bytes, name=name,
                        max_stream=max_stream, salvage=salvage, owns_converter=_owns)

    def report_header(self, tool_version=None, options=None):
        """The first line of a migration report as the tool writes it (with its newline): this
        converter's filter and charset, the tool_version given (default: this package's), and
        the options (a dict, written as JSON)."""
        from . import __version__
        options_json = json.dumps(options, separators=(",", ":")).encode() if options is not None else None
        with self._use() as pointer:
            return header_line(pointer, tool_version or __version__, options_json)


def _target(output, hold):
    if output is None:
        return MemoryTarget()
    if is_path(output):
        return FileTarget(output)
    if hasattr(output, "write"):
        return StreamTarget(output, hold=hold)
    raise ArgumentError(f"output takes a path or a binary stream, not {type(output).__name__}", 1)
