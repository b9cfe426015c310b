# SPDX-License-Identifier: BSD-2-Clause
"""The exceptions of the package: one hierarchy under SamnaError, one class per status of the
converter core, each carrying the core's own message (the one the samna tool prints)."""


class SamnaError(Exception):
    """A failure of the converter core, or of finding it. `status` is the core's status code
    (None when the core itself could not be loaded); str() gives the core's message."""

    status = None

    def __init__(self, message, status=None):
        super().__init__(message)
        self.message = message
        if status is not None:
            self.status = status


class LibraryNotFoundError(SamnaError):
    """libsamna-convert could not be loaded from any of the places the package looks in."""


class ArgumentError(SamnaError, ValueError):
    """A null or out-of-range argument, or an unknown format."""

    status = 1


class CharsetError(SamnaError, LookupError):
    """The charset is unknown or not single-byte."""

    status = 2


class FilterMissingError(SamnaError):
    """No filter library could be loaded."""

    status = 3


class FilterMisfitError(SamnaError):
    """A filter library was loaded but does not fit."""

    status = 4


class InputError(SamnaError):
    """The input file is missing, unreadable or not a regular file."""

    status = 5


class NotSamnaError(SamnaError):
    """The input is not a Samna document: screening rates it so (convert without accept_any), or
    a conversion under strict=True finds it so."""

    status = 6


class DamagedError(SamnaError):
    """The document is damaged (raised only when refused, e.g. strict=True)."""

    status = 7


class OutputError(SamnaError):
    """The output could not be written."""

    status = 8


class OutOfMemoryError(SamnaError, MemoryError):
    """Memory is exhausted."""

    status = 9


class StoppedError(SamnaError):
    """The read was stopped before the document's end."""

    status = 10


class ExternalProgramError(SamnaError):
    """A program a format needs is missing, failed or timed out."""

    status = 11


class CancelledError(SamnaError):
    """The call was cancelled: its converter, or the document, was closed while it read."""

    status = 12


_BY_STATUS = {cls.status: cls for cls in (
    ArgumentError, CharsetError, FilterMissingError, FilterMisfitError, InputError, NotSamnaError,
    DamagedError, OutputError, OutOfMemoryError, StoppedError, ExternalProgramError, CancelledError)}


def error_for(status, message):
    """The exception for a status of the core; a status this package does not know yet still
    gives a SamnaError with that status."""
    cls = _BY_STATUS.get(status, SamnaError)
    return cls(message, status)
