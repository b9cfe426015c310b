# SPDX-License-Identifier: BSD-2-Clause
"""What one call of the core did (samna_result), how the tool judges it, and its report line."""

import ctypes
import os
from dataclasses import dataclass, field

from . import _library
from ._core import MEMORY, NOT_SAMNA, OK, lib, status_message, text
from ._errors import DamagedError, NotSamnaError, OutOfMemoryError, OutputError, SamnaError, error_for
from ._model import Warning


class Result:
    """Owns a samna_result."""

    def __init__(self, pointer):
        if not pointer:
            raise OutOfMemoryError(status_message(MEMORY), MEMORY)
        self._pointer = pointer

    def __del__(self):
        pointer, self._pointer = getattr(self, "_pointer", None), None
        if pointer:
            try:
                lib().samna_result_free(pointer)
            except Exception:  # the interpreter is shutting down
                pass

    @property
    def pointer(self):
        return self._pointer

    @property
    def status(self):
        return lib().samna_result_status(self._pointer)

    @property
    def message(self):
        return text(lib().samna_result_message(self._pointer))

    @property
    def confidence(self):
        return text(lib().samna_result_confidence(self._pointer))

    @property
    def reason(self):
        return text(lib().samna_result_reason(self._pointer))

    def error(self):
        return error_for(self.status, self.message) if self.status != OK else None

    def summary(self):
        core, r = lib(), self._pointer
        warnings = tuple(
            Warning(text(core.samna_result_warning_kind(r, i)), text(core.samna_result_warning_message(r, i)),
                    core.samna_result_warning_stream_offset(r, i), core.samna_result_warning_file_offset(r, i))
            for i in range(core.samna_result_warning_count(r)))
        failed = self.status != OK
        return dict(status=self.status, message=self.message if failed else None,
                    confidence=self.confidence, paragraphs=core.samna_result_paragraphs(r),
                    characters=core.samna_result_characters(r), bytes_in=core.samna_result_bytes_in(r),
                    bytes_out=core.samna_result_bytes_out(r), sha256_in=text(core.samna_result_sha256_in(r)),
                    sha256_out=text(core.samna_result_sha256_out(r)), warnings=warnings,
                    reason=self.reason if failed else None, salvaged=core.samna_result_salvaged(r) != 0,
                    warnings_dropped=core.samna_result_warnings_dropped(r))


def verdict(status, confidence, warnings, strict):
    """The tool's judgement of a finished conversion: (status word, reason, whether its output
    is kept). A failed status fails with the result's own reason; warnings, or an input that is
    no Samna document, are "warnings", or under strict a failure: not-Samna first, then damage
    and the stream limit, then anything else."""
    if status != OK:
        return "failed", None, False
    if not warnings and confidence != "no":
        return "converted", None, True
    if not strict:
        return "warnings", None, True
    kinds = {w.kind for w in warnings}
    if confidence == "no":
        return "failed", "not-samna", False
    if "damage" in kinds:
        return "failed", "damaged", False
    if "limit" in kinds:
        return "failed", "limit", False
    return "failed", "strict", False


@dataclass
class Conversion:
    """What one conversion gave: the output (None when it failed, or when it went to a file or a
    stream), the core's counts, hashes and warnings, and its report line as the tool's --report
    writes it. written_to: the file the output was written to, once it is there whole."""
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
    reason: object = None  # why it failed, as one word ("unreadable", "output", ...)
    salvaged: bool = False
    warnings_dropped: int = 0
    written_to: object = None
    _result: object = field(default=None, repr=False, compare=False)

    @property
    def ok(self):
        return self.status == OK

    def status_word(self, strict=False):
        """"converted", "warnings" or "failed", as the tool judges a file."""
        return verdict(self.status, self.confidence, self.warnings, strict)[0]

    def check(self, strict=False):
        """Raises the exception of a failed conversion; with strict, also for a file that is no
        Samna document and for a damaged one, as the tool's --strict refuses them."""
        if self.status != OK:
            raise error_for(self.status, self.message)
        word, reason, _ = verdict(self.status, self.confidence, self.warnings, strict)
        if word == "failed":
            if reason == "not-samna":
                raise NotSamnaError(f"{self.path}: {status_message(NOT_SAMNA)}", NOT_SAMNA)
            if reason == "damaged":
                raise DamagedError(f"{self.path}: {status_message(7)}", 7)
            if reason == "limit":
                limit = next(w for w in self.warnings if w.kind == "limit")
                raise DamagedError(f"{self.path}: {limit.message}", 7)
            raise SamnaError(f"{self.path}: {self.warnings[0].message}", None)
        return self

    def report_line(self, path=None, output_path=None, strict=False):
        """The JSON line the tool's --report writes for this file (with its newline). path: the
        path to write into it (default: the one converted); output_path: where the output went
        (default: the file it was written to); its size and hash are given when it was kept."""
        word, reason, kept = verdict(self.status, self.confidence, self.warnings, strict)
        output = output_path if output_path is not None else self.written_to
        return entry_line(path if path is not None else self.path, word, reason=reason, output=output,
                          output_written=kept and output is not None, result=self._result)


def _encoded(value):
    return None if value is None else os.fsencode(value)


class _Collect:
    """A write callback that collects the bytes; keep the object alive while the core writes."""

    def __init__(self):
        self.parts = []
        self.callback = _library.WRITE_FN(self._write)

    def _write(self, user, data, size):
        self.parts.append(ctypes.string_at(data, size))
        return 0

    def text(self):
        return b"".join(self.parts).decode("utf-8")


def entry_line(path, status_word, *, reason=None, message=None, output=None, output_written=False,
               result=None, record=None):
    """One report line as samna_report_entry_write makes it, with its newline. reason and
    message None: the result's when it failed, else the reason's own words; output's size and
    hash only when output_written."""
    entry = _library.ReportEntry()
    entry.size = ctypes.sizeof(_library.ReportEntry)
    entry.record = record.encode() if record is not None else None
    entry.path = os.fsencode(path)
    entry.status = status_word.encode()
    entry.reason = reason.encode() if reason is not None else None
    entry.message = message.encode("utf-8", "surrogateescape") if message is not None else None
    entry.output = _encoded(output)
    entry.output_written = 1 if output_written else 0
    entry.result = result.pointer if result is not None else None
    sink = _Collect()
    if lib().samna_report_entry_write(ctypes.byref(entry), sink.callback, None) != OK:
        raise OutputError("cannot write the report line", 8)
    return sink.text()


def summary_line(counts, *, interrupted=False, elapsed_seconds=0.0):
    """The closing record of a report: counts by status word, whether the run was interrupted,
    its time in seconds."""
    summary = _library.ReportSummary()
    summary.size = ctypes.sizeof(_library.ReportSummary)
    for word in ("converted", "warnings", "skipped", "failed", "planned", "removed"):
        setattr(summary, word, counts.get(word, 0))
    summary.interrupted = 1 if interrupted else 0
    summary.elapsed_seconds = float(elapsed_seconds)
    sink = _Collect()
    if lib().samna_report_summary_write(ctypes.byref(summary), sink.callback, None) != OK:
        raise OutputError("cannot write the report's closing record", 8)
    return sink.text()


def header_line(pointer, tool_version, options_json):
    sink = _Collect()
    if lib().samna_report_header(pointer, tool_version.encode(), options_json, sink.callback, None) != OK:
        raise OutputError("cannot write the report header", 8)
    return sink.text()
