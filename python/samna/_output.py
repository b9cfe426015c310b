# SPDX-License-Identifier: BSD-2-Clause
"""Where a conversion's output goes, chunk by chunk as the core writes it: into memory, into a
file that appears whole or not at all, or into a binary stream of the caller's."""

import ctypes
import errno
import fcntl
import functools
import io
import os
import secrets
import stat
import string
import tempfile

from . import _library
from ._errors import ArgumentError

# The name of a temporary output: the tool's, so that a later run of either removes what a run
# that was killed left behind (only those it can lock, so never one still being written).
TEMPORARY_PREFIX = b".samna-"
_TEMPORARY_CHARACTERS = string.ascii_letters + string.digits
_TEMPORARY_RANDOM = 6
_TEMPORARY_TRIES = 100
_PATH_MAX = 4096
_NAME_MAX_DEFAULT = 255
_COPY_CHUNK = 1 << 16


class OutputProblem(Exception):
    """An output that cannot be written, with the report's reason and a message for a person."""

    def __init__(self, reason, message):
        super().__init__(message)
        self.reason = reason
        self.message = message
        self.result = None  # the core's result, when the conversion ran


def system_error(name, what, number):
    """A failed system call as the tool says it: "out/a.txt: cannot create: Permission denied"."""
    return f"{name}: {what}: {os.strerror(number)}"


def _problem(name, what, error):
    reason = "name-too-long" if error.errno == errno.ENAMETOOLONG else "output"
    return OutputProblem(reason, system_error(name, what, error.errno or errno.EIO))


def _write_all_fd(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def _write_all_stream(stream, data):
    view = memoryview(data)
    while view:
        written = stream.write(view)
        # A file object writes all (and may say None); a raw one may write less.
        if written is None or written >= len(view):
            return
        view = view[written:]


class MemoryTarget:
    """The output held in memory, for convert() to return."""

    def __init__(self):
        self.parts = []
        self.error = None
        self.callback = _library.WRITE_FN(self._write)

    def _write(self, user, data, size):
        try:
            self.parts.append(ctypes.string_at(data, size))
            return 0
        except BaseException as error:  # memory exhausted, most likely
            self.error = error
            return 1

    def write_problem(self):
        return OutputProblem("output", f"the output in memory: {self.error}")

    def finish(self, keep):
        data, self.parts = b"".join(self.parts), []
        return data if keep else None

    def discard(self):
        self.parts = []


class StreamTarget:
    """A binary stream of the caller's (anything with .write); with hold, the output is kept in
    a temporary file until the conversion is judged, and written only when it is kept."""

    def __init__(self, stream, hold=False):
        if isinstance(stream, io.TextIOBase):
            raise ArgumentError("output is a text stream: give a binary one (opened with 'wb', or sys.stdout.buffer)",
                                1)
        self.stream = stream
        given = getattr(stream, "name", None)
        self.name = given if isinstance(given, str) else "the output stream"
        self.error = None
        self._spool = tempfile.TemporaryFile() if hold else None
        self.callback = _library.WRITE_FN(self._write)

    def _write(self, user, data, size):
        if self.error is not None:
            return 1
        try:
            chunk = ctypes.string_at(data, size)
            if self._spool is not None:
                self._spool.write(chunk)
            else:
                _write_all_stream(self.stream, chunk)
            return 0
        except BaseException as error:  # handed to the caller when the core has returned
            self.error = error
            return 1

    def write_problem(self):
        return OutputProblem("output", f"{self.name}: cannot write: {self.error}")

    def finish(self, keep):
        spool, self._spool = self._spool, None
        if spool is None:
            return None
        with spool:
            if not keep:
                return None
            spool.seek(0)
            try:
                for chunk in iter(lambda: spool.read(_COPY_CHUNK), b""):
                    _write_all_stream(self.stream, chunk)
            except Exception as error:
                self.error = error
                raise OutputProblem("output", f"{self.name}: cannot write: {error}") from error
        return None

    def discard(self):
        spool, self._spool = self._spool, None
        if spool is not None:
            spool.close()


def _name_max(folder):
    while True:
        try:
            return os.pathconf(folder, "PC_NAME_MAX")
        except (OSError, ValueError):
            parent = os.path.dirname(folder)
            if not folder or parent == folder:
                return _NAME_MAX_DEFAULT
            folder = parent


@functools.lru_cache(maxsize=None)
def _renameat2():
    """The C library's renameat2, or None where it has none."""
    function = getattr(ctypes.CDLL(None, use_errno=True), "renameat2", None)
    if function is not None:
        function.restype = ctypes.c_int
        function.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_uint]
    return function


_AT_FDCWD = -100
_RENAME_NOREPLACE = 1


def _rename_without_replacing(source, target):
    """Renames, failing with FileExistsError where target exists: renameat2 where the file
    system has it, else a hard link (which never replaces either) and the temporary removed."""
    renameat2 = _renameat2()
    if renameat2 is not None:
        if renameat2(_AT_FDCWD, source, _AT_FDCWD, target, _RENAME_NOREPLACE) == 0:
            return
        number = ctypes.get_errno()
        if number not in (errno.EINVAL, errno.ENOSYS):
            raise OSError(number, os.strerror(number), os.fsdecode(target))
    os.link(source, target)
    os.unlink(source)


def identity(source):
    """(device, inode) of an input path or descriptor, symbolic links followed; None if none."""
    try:
        info = os.fstat(source) if isinstance(source, int) and not isinstance(source, bool) else os.stat(source)
    except (OSError, ValueError, TypeError):
        return None
    return info.st_dev, info.st_ino


class FileTarget:
    """A file that appears whole or not at all: written to a temporary file beside it, locked
    while it is written, and renamed over it once the conversion is judged. What is there and
    is not a regular file, or is the input itself, is never replaced."""

    def __init__(self, target):
        self.path = os.fsencode(os.fspath(target))
        self.name = os.fsdecode(self.path)
        self.replaces = False  # a regular file is there, and is replaced
        self.error = None
        self._fd = -1
        self._temporary = None
        self.callback = _library.WRITE_FN(self._write)

    def plan(self, input_identity):
        """Whether the output may be written there, before anything is: raises OutputProblem."""
        folder = os.path.dirname(self.path) or b"."
        last = os.path.basename(self.path)
        most = _name_max(folder)
        if len(last) > most or len(self.path) >= _PATH_MAX:
            raise OutputProblem("name-too-long", f"the output's name {os.fsdecode(last)} is longer than the {most} "
                                "bytes the file system allows")
        try:
            info = os.lstat(self.path)
        except OSError:
            return  # nothing there, or the folders are made (or fail) when it is opened
        if not stat.S_ISREG(info.st_mode):
            raise OutputProblem("not-regular",
                                f"output {self.name} exists and is not a regular file: it is not replaced")
        if input_identity == (info.st_dev, info.st_ino):
            raise OutputProblem("is-input", f"output {self.name} is the input itself")
        self.replaces = True

    def open(self):
        """Makes the folders and the temporary file: raises OutputProblem."""
        folder = os.path.dirname(self.path)
        try:
            if folder:
                os.makedirs(folder, exist_ok=True)
            for _ in range(_TEMPORARY_TRIES):
                random = "".join(secrets.choice(_TEMPORARY_CHARACTERS) for _ in range(_TEMPORARY_RANDOM))
                name = os.path.join(folder, TEMPORARY_PREFIX + random.encode())
                try:
                    self._fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC | os.O_NOFOLLOW,
                                       0o666)
                except FileExistsError:
                    continue
                self._temporary = name
                break
            else:
                raise FileExistsError(errno.EEXIST, os.strerror(errno.EEXIST))
            fcntl.flock(self._fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as error:
            self.discard()
            raise _problem(self.name, "cannot create", error) from error

    def _write(self, user, data, size):
        if self.error is not None:
            return 1
        try:
            _write_all_fd(self._fd, ctypes.string_at(data, size))
            return 0
        except OSError as error:
            self.error = error
            return 1

    def write_problem(self):
        return _problem(self.name, "cannot write", self.error)

    def finish(self, keep):
        """Puts the output in place when it is kept, else removes it: raises OutputProblem."""
        if not keep:
            self.discard()
            return None
        try:
            if self.replaces:
                os.rename(self._temporary, self.path)
            else:
                _rename_without_replacing(self._temporary, self.path)
        except FileExistsError as error:
            self.discard()
            raise OutputProblem("collision", f"output {self.name} appeared meanwhile, or the file system takes "
                                "another name for the same: it is not replaced") from error
        except OSError as error:
            self.discard()
            raise _problem(self.name, "cannot write", error) from error
        self._temporary = None
        os.close(self._fd)
        self._fd = -1
        return None

    def discard(self):
        if self._temporary is not None:
            try:
                os.unlink(self._temporary)
            except OSError:
                pass
            self._temporary = None
        if self._fd >= 0:
            os.close(self._fd)
            self._fd = -1


def is_path(output):
    return isinstance(output, (str, bytes)) or hasattr(output, "__fspath__")
