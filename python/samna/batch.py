# SPDX-License-Identifier: BSD-2-Clause
"""Converting many files: one call per file that writes the output and gives the file's report
line, for a serial loop, a process pool or a distributed engine alike.

    from samna.batch import convert_file, write_report
    lines = [convert_file(p, out) for p, out in pairs]              # serially
    lines = client.gather(client.map(convert_file, paths, outputs))  # on a Dask cluster
    # or, for many small files, several a task: convert_files(paths[i:i+50], outputs[i:i+50])
    write_report("migration.jsonl", lines, to="text")

convert_file takes only paths and plain values and returns a str, so it pickles and runs
unchanged wherever the package and the libraries are installed and the paths mean the same.
Each file is judged as the tool judges it, and its line has the tool's status, reason and
message: the output is written through a temporary file beside it and never held in memory.
"""

import json
import os
import stat

from . import _options
from ._core import display_name, format_number
from ._output import FileTarget, OutputProblem, identity
from ._result import entry_line, summary_line
from ._threads import converter as _thread_converter

# What the tool says of a file that is no Samna document: named, and found in a folder.
_NOT_SAMNA_NAMED = "not a Samna document (--accept-any converts it all the same)"
_NOT_SAMNA = "not a Samna document"
_COUNTED = ("converted", "warnings", "skipped", "failed", "planned", "removed")


class _Decided(Exception):
    """A file decided without converting it: its line's status, reason and message."""

    def __init__(self, status, reason, message, output=None):
        super().__init__(message)
        self.status, self.reason, self.message, self.output = status, reason, message, output


def _without_name(message, name):
    prefix = name + ": "
    return message[len(prefix):] if message.startswith(prefix) else message


def _walked_entry(source):
    """What a folder walk makes of the entry: it follows no link and opens no special file."""
    try:
        info = os.lstat(source)
    except OSError as error:
        raise _Decided("failed", "unreadable", "cannot be read: " + os.strerror(error.errno)) from error
    if stat.S_ISLNK(info.st_mode):
        raise _Decided("skipped", "symlink", "a symbolic link: the walk does not follow links")
    if not stat.S_ISREG(info.st_mode):
        raise _Decided("skipped", "not-regular", "not a regular file (a FIFO, device or socket)")


def _screened(converter, source, salvage, walked, strict, accept_any):
    """Screening, as the tool screens a file it found (walked) or was given."""
    confidence, result = converter.screen(source, salvage=salvage)
    if confidence is None:
        reason = result.reason if not walked and result.reason == "not-regular" else "unreadable"
        raise _Decided("failed", reason, _without_name(result.message, display_name(source, None)))
    if confidence != "no":
        return
    if walked:
        raise _Decided("failed" if strict else "skipped", "not-samna", _NOT_SAMNA)
    if not accept_any:
        raise _Decided("failed", "not-samna", _NOT_SAMNA_NAMED)


def _planned_target(source, output, skip_existing):
    target = FileTarget(output)
    try:
        target.plan(identity(source))
    except OutputProblem as problem:
        raise _Decided("failed", problem.reason, problem.message, output) from problem
    if target.replaces and skip_existing:
        raise _Decided("skipped", "exists", f"output {target.name} exists already", output)
    return target


def convert_file(source, output, to="text", *, charset=None, filter=None, width=0,  # noqa: A002
                 offsets=False, title=None, strict=False, skip_foreign=False, report_path=None,
                 accept_any=False, skip_existing=False, max_stream=None, salvage=False, layout=False):
    """Converts source into the file output (its folder is made; the file appears whole or not
    at all, and is never held in memory) and returns the report line as the tool's --report
    writes it, with its newline. Every line that is not "converted" says why (reason and
    message); the output's size and hash are given only for an output that is on disk.

    skip_foreign: source is a file found in a folder, as the tool's -r finds it: a symbolic link
    or a special file is skipped, and so is a file screening rates no Samna document (under
    strict it fails). Otherwise source was named: such a file fails ("not-samna"), unless
    accept_any. strict: warnings, damage and the stream limit fail a file, as the tool's
    --strict; skip_existing: an output that exists is left ("skipped", "exists"). report_path:
    the path to write into the line (default: source as given). A wrong argument raises."""
    line_path = report_path if report_path is not None else source
    converter = _thread_converter(charset, filter)
    number = format_number(to)
    options = _options.options(width=width, offsets=offsets, title=title, max_stream=max_stream, salvage=salvage,
                               layout=layout, format_number=number)
    result, target = None, None
    try:
        if skip_foreign:
            _walked_entry(source)
        _screened(converter, source, salvage, skip_foreign, strict, accept_any)
        target = _planned_target(source, output, skip_existing)
        try:
            target.open()
            conversion = converter.render(source, to, options, target, strict=strict)
        except OutputProblem as problem:
            result = problem.result
            raise _Decided("failed", problem.reason, problem.message, output) from problem
    except _Decided as decided:
        return entry_line(line_path, decided.status, reason=decided.reason, message=decided.message,
                          output=decided.output, result=result)
    finally:
        if target is not None:
            target.discard()
    return conversion.report_line(path=line_path, output_path=output, strict=strict)


def convert_files(sources, outputs, to="text", **options):
    """convert_file for each pair of sources and outputs, in order: one task for several small
    files, where an engine's cost per task would outweigh the conversion."""
    return [convert_file(source, output, to, **options) for source, output in zip(sources, outputs)]


def counts(lines):
    """The report lines counted by status word, as the closing record counts them."""
    found = dict.fromkeys(_COUNTED, 0)
    for line in lines:
        status = json.loads(line).get("status")
        if status in found:
            found[status] += 1
    return found


def write_report(path, lines, *, tool_version=None, options=None, charset=None, filter=None,  # noqa: A002
                 interrupted=False, elapsed_seconds=0.0):
    """Writes a migration report as the tool's --report does: the header line of this process's
    converter, the lines in the order given, and the closing record with their counts (and
    whether the run was interrupted, and its time, as the caller says)."""
    lines = list(lines)
    header = _thread_converter(charset, filter).report_header(tool_version, options)
    closing = summary_line(counts(lines), interrupted=interrupted, elapsed_seconds=elapsed_seconds)
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        for line in lines:
            f.write(line)
        f.write(closing)
