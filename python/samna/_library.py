# SPDX-License-Identifier: BSD-2-Clause
"""Finding and loading libsamna-convert, and the C interface of include/samna/convert.h in ctypes.

The library is looked for in this order, and only there:

1. $SAMNA_CONVERT_LIBRARY, an absolute path to the library file; when it is set, nothing else is
   tried (a relative path is refused: it would be looked up from the current folder).
2. Beside the package as `cmake --install` puts it: the file _installed.py, written by the
   install, holds the path from the package's folder to the library folder of the same prefix.
3. Beside the package as pip puts it: the folder _lib inside the package, when the libraries were
   bundled into it at build time (SAMNA_LIBRARY_DIR, see setup.py).
4. The system's loader, by the name libsamna-convert.so.0: LD_LIBRARY_PATH, the ld.so cache and
   the default library folders.

The current folder is never searched: every candidate but the last is an absolute path, and the
last is a bare name, which the loader looks up only in its own folders. The core then finds the
filter library itself ($SAMNA_FILTER, else libsamna.so.0 beside the core).
"""

import ctypes
import os
import threading

from ._errors import LibraryNotFoundError

SONAME = "libsamna-convert.so.0"
ENVIRONMENT = "SAMNA_CONVERT_LIBRARY"

_HERE = os.path.dirname(os.path.abspath(__file__))


def candidates():
    """The places to load the library from, in order: (what, path) pairs."""
    explicit = os.environ.get(ENVIRONMENT)
    if explicit:
        if not os.path.isabs(explicit):
            raise LibraryNotFoundError(
                f"{ENVIRONMENT} must be an absolute path, not {explicit!r}")
        return [(ENVIRONMENT, explicit)]
    found = []
    try:
        from . import _installed
    except ImportError:
        _installed = None
    if _installed is not None:
        folder = _installed.LIBRARY_FOLDER
        if not os.path.isabs(folder):
            folder = os.path.join(_HERE, folder)
        found.append(("cmake --install", os.path.normpath(os.path.join(folder, SONAME))))
    found.append(("pip", os.path.join(_HERE, "_lib", SONAME)))
    found.append(("system loader", SONAME))
    return found


# ---- The C types -------------------------------------------------------------------------------

c_size_t = ctypes.c_size_t


class FilterIdentity(ctypes.Structure):
    _fields_ = [("path", ctypes.c_char_p), ("sha256", ctypes.c_char_p),
                ("filter_id", ctypes.c_uint32), ("build_date", ctypes.c_char_p),
                ("build_time", ctypes.c_char_p), ("charset", ctypes.c_char_p)]


class ConvertOptions(ctypes.Structure):
    _fields_ = [("width", ctypes.c_uint32), ("offsets", ctypes.c_int), ("title", ctypes.c_char_p)]


class Options(ctypes.Structure):
    """samna_options: `size` says how much of it this binding knows (samna_options_init sets it)."""
    _fields_ = [("size", c_size_t), ("width", ctypes.c_uint32), ("offsets", ctypes.c_int),
                ("title", ctypes.c_char_p), ("max_stream", ctypes.c_uint64), ("salvage", ctypes.c_int),
                ("layout", ctypes.c_int)]


class ReportEntry(ctypes.Structure):
    _fields_ = [("size", c_size_t), ("record", ctypes.c_char_p), ("path", ctypes.c_char_p),
                ("status", ctypes.c_char_p), ("reason", ctypes.c_char_p), ("message", ctypes.c_char_p),
                ("output", ctypes.c_char_p), ("output_written", ctypes.c_int), ("result", ctypes.c_void_p)]


class ReportSummary(ctypes.Structure):
    _fields_ = [("size", c_size_t), ("converted", ctypes.c_uint64), ("warnings", ctypes.c_uint64),
                ("skipped", ctypes.c_uint64), ("failed", ctypes.c_uint64), ("planned", ctypes.c_uint64),
                ("removed", ctypes.c_uint64), ("interrupted", ctypes.c_int), ("elapsed_seconds", ctypes.c_double)]


# The values of samna_options.max_stream with a meaning of their own.
STREAM_DEFAULT = 0
STREAM_UNLIMITED = 2 ** 64 - 1


class Input(ctypes.Structure):
    _fields_ = [("path", ctypes.c_char_p), ("fd", ctypes.c_int), ("name", ctypes.c_char_p)]


class Run(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("attrs", ctypes.c_uint32),
                ("text", ctypes.POINTER(ctypes.c_char)), ("size", c_size_t)]


class Tab(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("position", ctypes.c_int32)]


class Paragraph(ctypes.Structure):
    _fields_ = [("runs", ctypes.POINTER(Run)), ("run_count", c_size_t),
                ("tabs", ctypes.POINTER(Tab)), ("tab_count", c_size_t),
                ("left_margin", ctypes.c_int32), ("right_margin", ctypes.c_int32),
                ("left_indent", ctypes.c_int32), ("first_indent", ctypes.c_int32),
                ("right_indent", ctypes.c_int32), ("end", ctypes.c_int),
                ("index", ctypes.c_uint64)]


WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, c_size_t)
PARAGRAPH_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(Paragraph))

_p = ctypes.c_void_p
_s = ctypes.c_char_p
_i = ctypes.c_int
_u64 = ctypes.c_uint64
_i64 = ctypes.c_int64

# name: (result type, argument types)
PROTOTYPES = {
    "samna_status_message": (_s, [_i]),
    "samna_convert_version": (_s, []),
    "samna_converter_new": (_p, [_s, _s]),
    "samna_converter_free": (None, [_p]),
    "samna_converter_status": (_i, [_p]),
    "samna_converter_error": (_s, [_p]),
    "samna_converter_identity": (ctypes.POINTER(FilterIdentity), [_p]),
    "samna_format_from_name": (_i, [_s]),
    "samna_format_name": (_s, [_i]),
    "samna_format_extension": (_s, [_i]),
    "samna_result_free": (None, [_p]),
    "samna_result_status": (_i, [_p]),
    "samna_result_message": (_s, [_p]),
    "samna_result_paragraphs": (_u64, [_p]),
    "samna_result_characters": (_u64, [_p]),
    "samna_result_bytes_in": (_u64, [_p]),
    "samna_result_bytes_out": (_u64, [_p]),
    "samna_result_sha256_in": (_s, [_p]),
    "samna_result_sha256_out": (_s, [_p]),
    "samna_result_confidence": (_s, [_p]),
    "samna_result_warning_count": (c_size_t, [_p]),
    "samna_result_warning_kind": (_s, [_p, c_size_t]),
    "samna_result_warning_message": (_s, [_p, c_size_t]),
    "samna_result_warning_stream_offset": (_i64, [_p, c_size_t]),
    "samna_result_warning_file_offset": (_i64, [_p, c_size_t]),
    "samna_convert": (_p, [_p, ctypes.POINTER(Input), _i, ctypes.POINTER(ConvertOptions), WRITE_FN, _p]),
    "samna_read": (_p, [_p, ctypes.POINTER(Input), PARAGRAPH_FN, _p]),
    "samna_info": (_p, [_p, ctypes.POINTER(Input), _i, WRITE_FN, _p]),
    "samna_report_header": (_i, [_p, _s, _s, WRITE_FN, _p]),
    "samna_report_line": (_i, [_s, _s, _s, _p, WRITE_FN, _p]),
    "samna_options_init": (None, [ctypes.POINTER(Options), c_size_t]),
    "samna_convert_with": (_p, [_p, ctypes.POINTER(Input), _i, ctypes.POINTER(Options), WRITE_FN, _p]),
    "samna_read_with": (_p, [_p, ctypes.POINTER(Input), ctypes.POINTER(Options), PARAGRAPH_FN, _p]),
    "samna_info_with": (_p, [_p, ctypes.POINTER(Input), _i, ctypes.POINTER(Options), WRITE_FN, _p]),
    "samna_screen": (_p, [_p, ctypes.POINTER(Input), ctypes.POINTER(Options)]),
    "samna_converter_cancel": (None, [_p, _i]),
    "samna_converter_check_format": (_p, [_p, _i]),
    "samna_result_reason": (_s, [_p]),
    "samna_result_salvaged": (_i, [_p]),
    "samna_result_warnings_dropped": (_u64, [_p]),
    "samna_report_entry_init": (None, [ctypes.POINTER(ReportEntry), c_size_t]),
    "samna_report_entry_write": (_i, [ctypes.POINTER(ReportEntry), WRITE_FN, _p]),
    "samna_report_reason": (_s, [c_size_t]),
    "samna_report_reason_message": (_s, [_s]),
    "samna_report_summary_init": (None, [ctypes.POINTER(ReportSummary), c_size_t]),
    "samna_report_summary_write": (_i, [ctypes.POINTER(ReportSummary), WRITE_FN, _p]),
}

# Declared when the library has them; a core without them is still usable.
OPTIONAL = {
    "samna_format_binary": (_i, [_i]),
}


class _DlInfo(ctypes.Structure):
    _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]


def _loaded_path(library, fallback):
    """The file the loader took the library from."""
    try:
        libc = ctypes.CDLL(None)
        dladdr = libc.dladdr
    except (OSError, AttributeError):
        return fallback
    dladdr.restype = ctypes.c_int
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    info = _DlInfo()
    address = ctypes.cast(library.samna_convert_version, ctypes.c_void_p)
    if dladdr(address, ctypes.byref(info)) == 0 or not info.dli_fname:
        return fallback
    return os.path.realpath(os.fsdecode(info.dli_fname))


class Library:
    """The loaded libsamna-convert with its functions declared."""

    def __init__(self, handle, path, how):
        self.handle = handle
        self.path = path
        self.how = how
        for name, (restype, argtypes) in PROTOTYPES.items():
            function = getattr(handle, name)
            function.restype = restype
            function.argtypes = argtypes
        self.optional = {}
        for name, (restype, argtypes) in OPTIONAL.items():
            function = getattr(handle, name, None)
            if function is not None:
                function.restype = restype
                function.argtypes = argtypes
                self.optional[name] = function

    def __getattr__(self, name):
        return getattr(self.handle, name)


_lock = threading.Lock()
_library = None


def load():
    """The library, loaded once per process from the first place in candidates() that has it."""
    global _library
    with _lock:
        if _library is not None:
            return _library
        tried = []
        for how, path in candidates():
            if os.path.isabs(path) and not os.path.exists(path):
                tried.append(f"{path} ({how}): no such file")
                if how == ENVIRONMENT:
                    break
                continue
            try:
                handle = ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
            except OSError as error:
                tried.append(f"{path} ({how}): {error}")
                if how == ENVIRONMENT:
                    break
                continue
            _library = Library(handle, _loaded_path(handle, path), how)
            return _library
        raise LibraryNotFoundError("cannot load libsamna-convert: " + "; ".join(tried))
