# SPDX-License-Identifier: BSD-2-Clause
"""Where the component's messages go: standard error, in the lines the samna tool writes, and
the office's log through the logger org.samna.office (see Logging.xcu)."""

import sys

from com.sun.star.logging.LogLevel import SEVERE, WARNING

from . import LOGGER_NAME

PROGRAM = "samna"
# Warnings of one kind shown, as the tool shows them; the rest are counted.
WARNINGS_SHOWN = 3
LOGGER_POOL = "/singletons/com.sun.star.logging.LoggerPool"


def named(name, message):
    """The message as about the document: the core's messages begin with its name already."""
    return message if message.startswith(name + ":") else f"{name}: {message}"


def offsets(warning):
    """The tool's note of where a warning was found, or ""."""
    where = [f"{what} offset {value}" for what, value in
             (("file", warning.file_offset), ("stream", warning.stream_offset)) if value >= 0]
    return f" ({', '.join(where)})" if where else ""


class Report:
    """The messages about one document."""

    def __init__(self, context, name):
        self.name = name
        self._logger = None
        try:
            self._logger = context.getValueByName(LOGGER_POOL).getNamedLogger(LOGGER_NAME)
        except Exception:  # an office without its logging service still gets standard error
            self._logger = None

    def _write(self, level, line):
        try:
            sys.stderr.write(f"{PROGRAM}: {line}\n")
            sys.stderr.flush()
        except (OSError, ValueError):
            pass
        if self._logger is not None:
            try:
                self._logger.log(level, line)
            except Exception:
                pass

    def failure(self, message):
        """The document could not be imported: the core's message, or what else went wrong."""
        self._write(SEVERE, named(self.name, message))

    def warning(self, message):
        self._write(WARNING, f"{self.name}: warning: {message}")

    def warnings(self, warnings, dropped=0):
        """The core's warnings of a conversion as the tool gives them: the first few of each
        kind, then how many more there are of it."""
        shown = {}
        for w in warnings:
            shown[w.kind] = shown.get(w.kind, 0) + 1
            if shown[w.kind] <= WARNINGS_SHOWN:
                self.warning(w.message + offsets(w))
        for kind, count in shown.items():
            if count > WARNINGS_SHOWN:
                more = count - WARNINGS_SHOWN
                self.warning(f"and {more} more warning{'s' if more != 1 else ''} of kind {kind}")
        if dropped:
            self.warning(f"and {dropped} warnings more than the core keeps")
