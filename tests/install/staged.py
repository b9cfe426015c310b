# SPDX-License-Identifier: BSD-2-Clause
"""What the tests of an installed samna share: the staged prefix, the sample documents, an
environment that points nowhere else, and the rule for a consumer program that is missing."""

import os
import shutil
import subprocess
import sys
import tempfile

# ctest's SKIP_RETURN_CODE for these tests.
SKIP = 77

# Variables that would make a program find our libraries elsewhere than the installed tree.
OVERRIDES = ("SAMNA_FILTER", "SAMNA_CONVERT_LIBRARY", "LD_LIBRARY_PATH", "LD_PRELOAD",
             "PKG_CONFIG_PATH", "PKG_CONFIG_LIBDIR", "CMAKE_PREFIX_PATH", "PYTHONPATH")


def setting(name):
    value = os.environ.get(name)
    if not value:
        sys.exit(f"{name} is not set: run this test through ctest")
    return value


def prefix():
    """The prefix the install.stage test installed into."""
    return setting("SAMNA_PREFIX")


def clean_environment(**extra):
    env = {k: v for k, v in os.environ.items() if k not in OVERRIDES}
    env.update(extra)
    return env


def require(*programs):
    """Exits with SKIP when a consumer program is missing, or fails when SAMNA_REQUIRE_CONSUMERS=1."""
    missing = [p for p in programs if shutil.which(p) is None and not os.access(p, os.X_OK)]
    if not missing:
        return
    message = "missing " + ", ".join(missing)
    if os.environ.get("SAMNA_REQUIRE_CONSUMERS") == "1":
        sys.exit(message + " (SAMNA_REQUIRE_CONSUMERS=1)")
    print(message + ": skipped")
    sys.exit(SKIP)


def require_module(name):
    """As require, for a Python module of /usr/bin/python3."""
    probe = subprocess.run(["/usr/bin/python3", "-c", f"import {name}"], capture_output=True)
    if probe.returncode == 0:
        return
    message = f"missing the Python module {name}"
    if os.environ.get("SAMNA_REQUIRE_CONSUMERS") == "1":
        sys.exit(message + " (SAMNA_REQUIRE_CONSUMERS=1)")
    print(message + ": skipped")
    sys.exit(SKIP)


def make_examples(folder):
    """Writes the sample documents (the ones of examples/) into folder; gives their paths."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run([setting("SAMNA_MAKE_EXAMPLES"), folder], check=True, stdout=subprocess.DEVNULL)
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".sam"))


class Scratch:
    """A temporary folder, removed on exit."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="samna-")
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
