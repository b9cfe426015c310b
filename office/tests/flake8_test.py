# SPDX-License-Identifier: BSD-2-Clause
"""The extension's Python (office/) checked with flake8 and the project's settings
(python/.flake8). Skipped without flake8, unless SAMNA_REQUIRE_CONSUMERS=1."""

import os
import subprocess
import sys

import office_support as support

if __name__ == "__main__":
    source = support.setting("SAMNA_SOURCE")
    if subprocess.run(["/usr/bin/python3", "-m", "flake8", "--version"], capture_output=True).returncode != 0:
        support.skip_or_fail("missing flake8")
    done = subprocess.run(["/usr/bin/python3", "-m", "flake8", "--config", os.path.join(source, "python", ".flake8"),
                           "office"], cwd=source)
    sys.exit(done.returncode)
