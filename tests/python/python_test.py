# SPDX-License-Identifier: BSD-2-Clause
"""The Python package's unittest suite (python/tests), run on the package as each way of
installing it lays it out.

usage: python_test.py Venv|Installed
  Venv       /usr/bin/python3 -m venv --system-site-packages, then pip install --no-build-isolation
             --no-index of a copy of python/ with the staged prefix's libraries bundled into it
             (SAMNA_LIBRARY_DIR); the suite runs in the venv, the core loaded from the package.
  Installed  the package cmake --install put into the staged prefix, on PYTHONPATH of
             /usr/bin/python3; the core loaded from the prefix's library folder."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.environ.get("SAMNA_STAGED_SUPPORT", os.path.join(os.path.dirname(__file__), "../install")))
import staged  # noqa: E402

PREFIX = staged.prefix()
SOURCE = staged.setting("SAMNA_SOURCE")
LIB = os.path.join(PREFIX, staged.setting("SAMNA_LIBDIR"))
SYSTEM_PYTHON = "/usr/bin/python3"


def run(command, **kwargs):
    print("+", " ".join(command), flush=True)
    return subprocess.run(command, **kwargs).returncode


def suite(python, scratch, env):
    examples = os.path.join(scratch, "examples")
    staged.make_examples(examples)
    env = dict(env, SAMNA_TEST_TOOL=os.path.join(PREFIX, "bin/samna"), SAMNA_TEST_EXAMPLES=examples,
               SAMNA_TEST_SYSTEM_LIBRARY_FOLDER=LIB)
    # From a folder of its own, so that the package imported is the installed one.
    return run([python, "-m", "unittest", "discover", "-v", "-s", os.path.join(SOURCE, "python", "tests")],
               cwd=scratch, env=env)


def venv(scratch):
    for module in ("venv", "ensurepip", "pip", "setuptools", "wheel"):
        staged.require_module(module)
    environment = os.path.join(scratch, "venv")
    if run([SYSTEM_PYTHON, "-m", "venv", "--system-site-packages", environment]) != 0:
        return 1
    python = os.path.join(environment, "bin", "python")
    # pip builds in the folder it is given: a copy keeps the source tree clean.
    source = os.path.join(scratch, "python")
    shutil.copytree(os.path.join(SOURCE, "python"), source,
                    ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__", "_lib", "_installed.py"))
    env = staged.clean_environment(SAMNA_LIBRARY_DIR=LIB, PIP_DISABLE_PIP_VERSION_CHECK="1")
    if run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", source], env=env, cwd=scratch) != 0:
        return 1
    where = subprocess.run([python, "-c", "import os, samna; print(os.path.dirname(samna.__file__))"],
                           capture_output=True, text=True, cwd=scratch, env=staged.clean_environment())
    package = where.stdout.strip()
    if not package.startswith(environment + "/"):
        print(f"the venv imports samna from {package!r}, not from its own site folder")
        return 1
    return suite(python, scratch, staged.clean_environment(SAMNA_TEST_LIBRARY_FOLDER=os.path.join(package, "_lib")))


def installed(scratch):
    site = os.path.join(PREFIX, staged.setting("SAMNA_PYTHON_SITEDIR"))
    env = staged.clean_environment(PYTHONPATH=site, SAMNA_TEST_LIBRARY_FOLDER=LIB)
    return suite(SYSTEM_PYTHON, scratch, env)


if __name__ == "__main__":
    modes = {"Venv": venv, "Installed": installed}
    if len(sys.argv) != 2 or sys.argv[1] not in modes:
        sys.exit("usage: python_test.py " + "|".join(modes))
    with staged.Scratch() as scratch:
        sys.exit(modes[sys.argv[1]](scratch))
