#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""Time to open a document in LibreOffice through the extension, beside the same document as our
ODT opened directly: in one office process each, the first open (which for the extension starts
the office's Python and loads our libraries) and the median of the later ones.

usage: open_time.py BUILD [DOCUMENT.sam ...] [--repeat N]
  BUILD     the build folder (samna.oxt and the samna tool are taken from it)
  DOCUMENT  the documents to open (default: every example)

Prints one line per document and kind: first open and the median of the later opens, in ms.
"""

import argparse
import glob
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.dont_write_bytecode = True
import office_support as support  # noqa: E402


def open_times(office, path, repeat):
    """Seconds of each open of path in one office process, the first one first."""
    times = []
    with support.Uno(office) as uno:
        for _ in range(repeat + 1):
            start = time.perf_counter()
            document = uno.load(path)
            times.append(time.perf_counter() - start)
            if document is None:
                raise SystemExit(f"{path} did not load: {uno.stderr()}")
            document.close(True)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("documents", nargs="*")
    parser.add_argument("--repeat", type=int, default=10)
    args = parser.parse_args()
    os.environ["SAMNA_OXT"] = os.path.join(args.build, "office", "samna.oxt")
    os.environ["SAMNA_TOOL"] = os.path.join(args.build, "convert", "cli", "samna")
    documents = args.documents or sorted(glob.glob(os.path.join(SOURCE, "examples", "*.sam")))
    work = tempfile.mkdtemp(prefix="samna-open-time-")
    try:
        extensions = support.unpack_extension(os.path.join(work, "extensions"))
        print(f"{'document':<16} {'opened as':<12} {'first ms':>9} {'later ms':>9}")
        for number, document in enumerate(documents):
            name = os.path.basename(document)
            sam = shutil.copy(document, work)
            odt = support.tool_output(sam, "odt", sam + ".odt")
            for kind, path, with_extension in (("extension", sam, True), ("our ODT", odt, False)):
                folder = os.path.join(work, f"{number}-{kind.replace(' ', '-')}")
                os.makedirs(folder)
                office = support.Office(folder, extensions if with_extension else None)
                times = open_times(office, path, args.repeat)
                print(f"{name:<16} {kind:<12} {times[0] * 1000:9.1f} {statistics.median(times[1:]) * 1000:9.1f}",
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
