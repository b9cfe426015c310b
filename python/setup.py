# SPDX-License-Identifier: BSD-2-Clause
"""Bundles the libraries into the package when SAMNA_LIBRARY_DIR names a folder that holds them
(the lib folder of an installed prefix, or a build tree's): the package then finds
libsamna-convert.so.0 in samna/_lib, and the core finds libsamna.so.0 beside itself. Without
SAMNA_LIBRARY_DIR the package is pure Python and loads the libraries from the system."""

import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

LIBRARIES = ("libsamna-convert.so.0", "libsamna.so.0")


def library_dir():
    folder = os.environ.get("SAMNA_LIBRARY_DIR")
    if not folder:
        return None
    missing = [n for n in LIBRARIES if not os.path.exists(os.path.join(folder, n))]
    if missing:
        raise SystemExit(f"SAMNA_LIBRARY_DIR={folder} lacks {', '.join(missing)}")
    return folder


class BuildWithLibraries(build_py):
    def run(self):
        super().run()
        folder = library_dir()
        if folder is None:
            return
        target = os.path.join(self.build_lib, "samna", "_lib")
        os.makedirs(target, exist_ok=True)
        for name in LIBRARIES:
            # The files themselves, under the names the loader and the core look for.
            shutil.copyfile(os.path.realpath(os.path.join(folder, name)), os.path.join(target, name))
            os.chmod(os.path.join(target, name), 0o755)


class MaybeBinaryDistribution(Distribution):
    """A wheel with bundled libraries is for this platform only."""

    def has_ext_modules(self):
        return library_dir() is not None


setup(cmdclass={"build_py": BuildWithLibraries}, distclass=MaybeBinaryDistribution)
