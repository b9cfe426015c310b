# SPDX-License-Identifier: BSD-2-Clause
"""The project's Python package (samna) and its converter core, found as the extension is laid
out:

1. samna.oxt bundles the package, with both libraries in its _lib folder, beside this one in the
   extension's pythonpath folder: that copy is used, even where another one is installed.
2. An extension laid out by `cmake --install --component office` holds no package: the file
   _installed.py, written by the install, gives the path from the extension's folder to the
   folder the package was installed into.
3. Without either (a system install), the package is imported from sys.path as it is.

The package then finds the core and the core the filter, each in its own way (see samna._library).
"""

import importlib
import os
import sys

PYTHONPATH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTENSION = os.path.dirname(PYTHONPATH)


class Unavailable(Exception):
    """The package, the core or the filter cannot be loaded; str() says which and why."""


def package_folder():
    """The folder to import the samna package from, or None for sys.path as it is."""
    if os.path.isfile(os.path.join(PYTHONPATH, "samna", "__init__.py")):
        return PYTHONPATH
    try:
        installed = importlib.import_module(__package__ + "._installed")
    except ImportError:
        return None
    folder = installed.PACKAGE_FOLDER
    if not os.path.isabs(folder):
        folder = os.path.join(EXTENSION, folder)
    return os.path.normpath(folder)


def _put_first(folder):
    if sys.path[:1] != [folder]:
        if folder in sys.path:
            sys.path.remove(folder)
        sys.path.insert(0, folder)


def package():
    """The samna module with its core loaded; raises Unavailable."""
    folder = package_folder()
    if folder is not None:
        _put_first(folder)
    try:
        samna = importlib.import_module("samna")
    except ImportError as e:
        where = f" from {folder}" if folder is not None else ""
        raise Unavailable(f"the Python package samna cannot be imported{where}: {e}") from e
    try:
        samna.core_version()
    except samna.SamnaError as e:
        raise Unavailable(str(e)) from e
    return samna


def converter():
    """(the samna module, a new samna.Converter with the filter loaded); raises Unavailable. The
    caller closes the converter."""
    samna = package()
    try:
        return samna, samna.Converter()
    except samna.SamnaError as e:
        raise Unavailable(str(e)) from e
