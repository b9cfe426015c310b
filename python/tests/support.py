# SPDX-License-Identifier: BSD-2-Clause
"""What the package's test modules share: the samna tool and the example documents they are
compared with (SAMNA_TEST_TOOL, SAMNA_TEST_EXAMPLES), and a scratch folder per test."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

# The packed formats carry the time of the conversion unless SOURCE_DATE_EPOCH fixes it: the
# tool and the package must give the same bytes however far apart they run.
os.environ.setdefault("SOURCE_DATE_EPOCH", "631152000")

TOOL = os.environ.get("SAMNA_TEST_TOOL")
EXAMPLES = os.environ.get("SAMNA_TEST_EXAMPLES")
# How long a test waits at most for a state of another thread before it fails; nothing is
# asserted about how long it took.
PATIENCE_SECONDS = 60


def require_tool():
    if not TOOL or not EXAMPLES:
        raise unittest.SkipTest("SAMNA_TEST_TOOL and SAMNA_TEST_EXAMPLES are not set")


def tool(*args, env=None):
    environment = {k: v for k, v in os.environ.items() if k not in ("SAMNA_FILTER",)}
    environment.update(env or {})
    return subprocess.run([TOOL, *args], capture_output=True, env=environment)


def examples():
    return sorted(os.path.join(EXAMPLES, n) for n in os.listdir(EXAMPLES) if n.endswith(".sam"))


def example(name):
    return os.path.join(EXAMPLES, name)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_for(condition, what):
    """Waits until condition() holds (another thread's doing), failing after PATIENCE_SECONDS."""
    deadline = time.monotonic() + PATIENCE_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"still not so after {PATIENCE_SECONDS} s: {what}")
        time.sleep(0.005)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="samna-py-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def leftovers(self, folder=None):
        """Temporary outputs left in a folder and its subfolders."""
        return [os.path.join(d, n) for d, _, names in os.walk(folder or self.folder) for n in names
                if n.startswith(".samna-")]
