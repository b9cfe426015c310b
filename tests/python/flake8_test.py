# SPDX-License-Identifier: BSD-2-Clause
"""Every Python file of the project (the package, its tests, the tests' scripts) checked with
flake8 and the project's settings (.flake8), the office extension's among them.

usage: flake8_test.py (through ctest; skipped when flake8 is not installed, unless
SAMNA_REQUIRE_CONSUMERS=1)"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.environ.get("SAMNA_STAGED_SUPPORT", os.path.join(HERE, "../install")))
import staged  # noqa: E402

CHECKED = ("python", "tests", "tools", "fuzz", "bench", "office")

if __name__ == "__main__":
    staged.require_module("flake8")
    done = subprocess.run(["/usr/bin/python3", "-m", "flake8", "--config", os.path.join(SOURCE, ".flake8"),
                           *CHECKED], cwd=SOURCE)
    sys.exit(done.returncode)
