# SPDX-License-Identifier: BSD-2-Clause
"""The core's options through samna_options: the stream limit, salvage and layout as the tool
gives them, wrong values refused before anything is read, the old keywords as they were."""

import json
import unittest

import samna
from support import example, tool
from support import require_tool as setUpModule  # noqa: F401 - unittest calls it


class StreamLimit(unittest.TestCase):
    def test_the_stream_limit_is_the_tools(self):
        path = example("long.sam")
        cases = [(None, []), (1000, ["--max-stream", "1000"]), ("none", ["--max-stream", "none"]),
                 (samna.UNLIMITED, ["--max-stream", "none"])]
        for value, args in cases:
            with self.subTest(max_stream=value):
                done = tool("convert", *args, path)
                self.assertEqual(samna.convert(path, max_stream=value).encode(), done.stdout)
                info = tool("info", "--json", *args, path)
                self.assertEqual(samna.info(path, max_stream=value), json.loads(info.stdout))

    def test_a_limit_stops_the_read_with_a_warning(self):
        path = example("long.sam")
        whole = samna.conversion(path)
        limited = samna.conversion(path, max_stream=1000)
        self.assertTrue(limited.ok)
        self.assertEqual([w.kind for w in limited.warnings], ["limit"])
        self.assertLess(limited.paragraphs, whole.paragraphs)
        self.assertEqual(limited.status_word(), "warnings")
        with self.assertRaises(samna.DamagedError) as caught:
            samna.convert(path, max_stream=1000, strict=True)
        self.assertIn("stream limit", str(caught.exception))
        with samna.open(path, max_stream=1000) as document:
            paragraphs = document.paragraphs()
        self.assertEqual(len(paragraphs), limited.paragraphs)
        self.assertEqual([w.kind for w in document.result["warnings"]], ["limit"])

    def test_wrong_limits_are_refused(self):
        for value in (0, -1, True, 1.5, "lots", "None", 2 ** 64 - 1, 2 ** 64):
            with self.subTest(max_stream=value):
                with self.assertRaises(samna.ArgumentError) as caught:
                    samna.convert(example("letter.sam"), max_stream=value)
                self.assertIn("max_stream", str(caught.exception))


class Salvage(unittest.TestCase):
    def test_salvage_is_passed_to_the_core(self):
        # What salvage repairs is the core's; here only that every mode is taken and answered.
        for value in (False, True, "all"):
            for path in (example("letter.sam"), example("damaged.sam")):
                with self.subTest(salvage=value, document=path):
                    conversion = samna.conversion(path, salvage=value)
                    self.assertTrue(conversion.ok, conversion.message)
                    self.assertIsInstance(conversion.salvaged, bool)
                    if not value:
                        self.assertFalse(conversion.salvaged)
                    self.assertIn('"salvaged":', conversion.report_line())
                    self.assertIn(samna.screen(path, salvage=value), ("probably", "no"))
                    with samna.open(path, salvage=value) as document:
                        self.assertEqual(len(document.paragraphs()), conversion.paragraphs)

    def test_wrong_salvage_is_refused(self):
        for value in ("chains", 2, "ALL"):
            with self.subTest(salvage=value):
                with self.assertRaises(samna.ArgumentError):
                    samna.convert(example("letter.sam"), salvage=value)


class Layout(unittest.TestCase):
    def test_layout_is_the_tools(self):
        for path in (example("report.sam"), example("letter.sam")):
            with self.subTest(document=path):
                done = tool("convert", "--layout", path)
                self.assertEqual(samna.convert(path, layout=True).encode(), done.stdout)
                self.assertIsInstance(samna.convert(path, layout="terminal"), str)

    def test_layout_is_for_text_only(self):
        with self.assertRaises(samna.ArgumentError) as caught:
            samna.convert(example("report.sam"), to="html", layout=True)
        done = tool("convert", "--to", "html", "--layout", example("report.sam"))
        self.assertIn(str(caught.exception).encode(), done.stderr.replace(b"--layout", b"layout"))
        for value in ("grid", 1):
            with self.subTest(layout=value):
                with self.assertRaises(samna.ArgumentError):
                    samna.convert(example("report.sam"), layout=value)


class OldKeywords(unittest.TestCase):
    def test_the_keywords_of_before_work_as_before(self):
        path = example("report.sam")
        self.assertEqual(samna.convert(path, to="text", width=30).encode(),
                         tool("convert", "--width", "30", path).stdout)
        self.assertEqual(samna.convert(path, to="events", offsets=True).encode(),
                         tool("convert", "--to", "events", "--offsets", path).stdout)
        for width in (-1, 2 ** 32, "30"):
            with self.subTest(width=width):
                with self.assertRaises(samna.ArgumentError):
                    samna.convert(path, width=width)

    def test_new_values_of_the_core(self):
        self.assertEqual(samna.RunKind.GAP, 5)
        self.assertEqual(samna.End.STOPPED, 5)
        self.assertEqual(samna.CancelledError.status, 12)
        error = samna._errors.error_for(12, "letter.sam: cancelled")
        self.assertIsInstance(error, samna.CancelledError)
        self.assertEqual(str(error), "letter.sam: cancelled")
