#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""compare_packages.py on packages made here: what makes two packages the same and what not."""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "compare_packages.py")
CONTENT = '<?xml version="1.0"?>\n<a:doc xmlns:a="urn:a" a:x="1" a:y="2"><a:p>Hello</a:p></a:doc>'
PARTS = [("mimetype", b"application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED),
         ("content.xml", CONTENT.encode(), zipfile.ZIP_DEFLATED),
         ("_rels/.rels", b'<R xmlns="urn:r"><r Id="1"/></R>', zipfile.ZIP_DEFLATED)]


def package(folder, name, parts):
    path = os.path.join(folder, name)
    with zipfile.ZipFile(path, "w") as z:
        for entry, data, method in parts:
            z.writestr(zipfile.ZipInfo(entry, (2000, 1, 1, 0, 0, 0)), data, compress_type=method)
    return path


def replaced(entry, data, method=None):
    return [(e, data if e == entry else d, (method if method is not None else m) if e == entry else m)
            for e, d, m in PARTS]


CASES = [
    ("the same parts", PARTS, 0),
    ("compressed otherwise", [(e, d, zipfile.ZIP_STORED) for e, d, _ in PARTS], 0),
    ("attributes and namespace declarations in another order",
     replaced("content.xml", b'<a:doc a:y="2" a:x="1" xmlns:a="urn:a"><a:p>Hello</a:p></a:doc>'), 0),
    ("a text changed", replaced("content.xml", CONTENT.replace("Hello", "Hallo").encode()), 1),
    ("a space added between elements", replaced("content.xml", CONTENT.replace("<a:p>", " <a:p>").encode()), 1),
    ("a relationship changed", replaced("_rels/.rels", b'<R xmlns="urn:r"><r Id="2"/></R>'), 1),
    ("the media type changed", replaced("mimetype", b"application/zip"), 1),
    ("entries in another order", [PARTS[1], PARTS[0], PARTS[2]], 1),
    ("an entry missing", PARTS[:2], 1),
    ("a part not well-formed", replaced("content.xml", b"<a:doc"), 1),
]


class ComparePackages(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            expected = package(folder, "expected.odt", PARTS)
            for name, parts, status in CASES:
                with self.subTest(name):
                    actual = package(folder, "actual.odt", parts)
                    done = subprocess.run([sys.executable, SCRIPT, expected, actual], capture_output=True)
                    self.assertEqual(done.returncode, status, done.stdout.decode() + done.stderr.decode())


if __name__ == "__main__":
    unittest.main()
