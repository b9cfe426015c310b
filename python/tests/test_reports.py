# SPDX-License-Identifier: BSD-2-Clause
"""samna.batch against the tool's --report: for files named one at a time and for the files of
a folder walk, every line the tool's (status, reason, message, counts, the output's size and
hash only for an output on disk), the same outputs, and a report closed with its counts."""

import json
import os

import samna
import samna.batch
from support import Scratch, example, examples, read, tool
from support import require_tool as setUpModule  # noqa: F401 - unittest calls it

# The fields of a report that say when it was written.
TIME_FIELDS = ("started", "finished", "elapsed_seconds")


def records(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines(keepends=True)


def timeless(line):
    record = json.loads(line)
    for key in TIME_FIELDS:
        record.pop(key, None)
    return record


def same_filter_path(ours, theirs):
    """A pip install has its own copy of the same filter: the path may differ, not the hash."""
    ours, theirs = timeless(ours), timeless(theirs)
    assert ours["filter"]["sha256"] == theirs["filter"]["sha256"]
    ours["filter"]["path"] = theirs["filter"]["path"]
    return ours, theirs


class NamedFiles(Scratch):
    """convert_file of a file named alone: the tool's `samna convert FILE -o OUT --report R`."""

    def cases(self):
        foreign = self.write("x.sam", b"not a document\n")
        cut = self.write("cut.sam", read(example("letter.sam"))[:600])
        cases = [(os.path.basename(p), p, {}, []) for p in examples()]
        cases += [
            ("no document", foreign, {}, []),
            ("no document, accepted", foreign, {"accept_any": True}, ["--accept-any"]),
            ("a PDF", self.write("scan.pdf", b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n" * 40), {}, []),
            ("an empty file", self.write("empty.sam", b""), {}, []),
            ("a missing file", os.path.join(self.folder, "missing.sam"), {}, []),
            ("a file cut short", cut, {}, []),
            ("a file cut short, strict", cut, {"strict": True}, ["--strict"]),
            ("damaged, strict", example("damaged.sam"), {"strict": True}, ["--strict"]),
            ("letter, strict", example("letter.sam"), {"strict": True}, ["--strict"]),
            ("at the stream limit", example("long.sam"), {"max_stream": 1000}, ["--max-stream", "1000"]),
            ("at the stream limit, strict", example("long.sam"), {"max_stream": 1000, "strict": True},
             ["--max-stream", "1000", "--strict"]),
        ]
        return cases

    def test_lines_are_the_tools(self):
        for i, (what, path, keywords, args) in enumerate(self.cases()):
            with self.subTest(case=what):
                target = os.path.join(self.folder, "tool", f"{i}.txt")
                report = os.path.join(self.folder, f"tool-{i}.jsonl")
                tool("convert", "-q", "--to", "text", *args, "-o", target, "--report", report, path)
                header, line, closing = records(report)
                ours_target = os.path.join(self.folder, "py", f"{i}.txt")
                ours = samna.batch.convert_file(path, ours_target, to="text", report_path=path, **keywords)
                self.assertEqual(ours, line.replace(target, ours_target))
                self.assertEqual(os.path.exists(ours_target), os.path.exists(target))
                if os.path.exists(target):
                    self.assertEqual(read(ours_target), read(target))
                self.assertEqual(timeless(samna.report_summary(samna.batch.counts([ours]))), timeless(closing))
        self.assertEqual(self.leftovers(), [])

    def test_the_header_is_the_tools(self):
        report = os.path.join(self.folder, "tool.jsonl")
        tool("convert", "-q", "-o", os.path.join(self.folder, "letter.txt"), "--report", report, example("letter.sam"))
        header = json.loads(records(report)[0])
        ours, theirs = same_filter_path(samna.report_header(header["tool"], header["options"]), records(report)[0])
        self.assertEqual(ours, theirs)

    def test_the_output_is_the_input(self):
        copy = self.write("copy.sam", read(example("letter.sam")))
        report = os.path.join(self.folder, "tool.jsonl")
        tool("convert", "-q", "-o", copy, "--report", report, copy)
        self.assertEqual(samna.batch.convert_file(copy, copy), records(report)[1])
        self.assertEqual(read(copy), read(example("letter.sam")))

    def test_a_failed_file_writes_no_output(self):
        target = os.path.join(self.folder, "out", "missing.txt")
        line = json.loads(samna.batch.convert_file(os.path.join(self.folder, "missing.sam"), target))
        self.assertEqual((line["status"], line["reason"], line["output"]), ("failed", "unreadable", None))
        self.assertIn("cannot open", line["message"])
        self.assertFalse(os.path.exists(target))


class WalkedFolders(Scratch):
    """convert_file of the files a walk finds (skip_foreign): the tool's -r, line for line."""

    def setUp(self):
        super().setUp()
        self.root = os.path.join(self.folder, "archive")
        letter = read(example("letter.sam"))
        self.write("archive/letter.sam", letter)
        self.write("archive/sub/damaged.sam", read(example("damaged.sam")))
        self.write("archive/sub/report.sam", read(example("report.sam")))
        self.write("archive/x.sam", b"not a document\n")
        self.write("archive/scan.pdf", b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n" * 40)
        self.write("archive/empty.sam", b"")
        self.write("archive/cut.sam", letter[:600])
        self.write("archive/blocked.sam", letter)
        os.symlink("letter.sam", os.path.join(self.root, "link.sam"))
        os.symlink("sub", os.path.join(self.root, "linked-folder"))
        os.mkfifo(os.path.join(self.root, "fifo"))

    def entries(self):
        """What the walk meets: every file, and the links among the folders, in path order."""
        found = []
        for folder, names, files in os.walk(self.root):
            found += [os.path.join(folder, n) for n in files]
            found += [os.path.join(folder, n) for n in names if os.path.islink(os.path.join(folder, n))]
        return sorted(found)

    def output_for(self, out, path):
        return os.path.join(out, os.path.splitext(os.path.relpath(path, self.root))[0] + ".txt")

    def outputs(self, name):
        out = os.path.join(self.folder, name)
        # An output that exists and is a folder: never replaced.
        os.makedirs(os.path.join(out, "blocked.txt"), exist_ok=True)
        return out

    def run_tool(self, name, *args):
        out = self.outputs(name)
        report = os.path.join(self.folder, f"{name}-{len(os.listdir(self.folder))}.jsonl")
        done = tool("convert", "-q", "-r", self.root, "-o", out, "--report", report, *args)
        self.assertIn(done.returncode, (0, 4, 5, 6, 7), done.stderr)
        lines = records(report)
        return out, lines[0], {json.loads(line)["path"]: line for line in lines[1:-1]}, lines[-1]

    def run_ours(self, out, **keywords):
        return {p: samna.batch.convert_file(p, self.output_for(out, p), skip_foreign=True, **keywords)
                for p in self.entries()}

    def assert_same(self, tool_out, tool_lines, tool_closing, ours_out, ours_lines):
        self.assertEqual(set(ours_lines), set(tool_lines))
        for path, line in ours_lines.items():
            with self.subTest(entry=os.path.relpath(path, self.root)):
                self.assertEqual(line, tool_lines[path].replace(tool_out, ours_out))
                target = self.output_for(tool_out, path)
                if os.path.isfile(target):
                    self.assertEqual(read(self.output_for(ours_out, path)), read(target))
        closing = samna.report_summary(samna.batch.counts(ours_lines.values()))
        self.assertEqual(timeless(closing), timeless(tool_closing))

    def test_lines_are_the_tools(self):
        for strict in (False, True):
            with self.subTest(strict=strict):
                tag = "strict" if strict else "plain"
                tool_out, _, tool_lines, tool_closing = self.run_tool("tool-" + tag, *(["--strict"] if strict else []))
                ours_out = self.outputs("py-" + tag)
                self.assert_same(tool_out, tool_lines, tool_closing, ours_out, self.run_ours(ours_out, strict=strict))
        self.assertEqual(self.leftovers(), [])

    def test_skip_existing_is_the_tools(self):
        tool_out, _, _, _ = self.run_tool("tool")
        ours_out = self.outputs("py")
        self.run_ours(ours_out)
        _, _, tool_lines, tool_closing = self.run_tool("tool", "--skip-existing")
        ours = self.run_ours(ours_out, skip_existing=True)
        self.assertIn('"reason":"exists"', ours[os.path.join(self.root, "letter.sam")])
        self.assert_same(tool_out, tool_lines, tool_closing, ours_out, ours)

    def test_the_report_is_the_tools(self):
        tool_out, header, tool_lines, tool_closing = self.run_tool("tool")
        ours_out = self.outputs("py")
        ours = self.run_ours(ours_out)
        report = os.path.join(self.folder, "py.jsonl")
        options = json.loads(header)["options"]
        samna.batch.write_report(report, ours.values(), tool_version=json.loads(header)["tool"], options=options)
        lines = records(report)
        self.assertEqual(*same_filter_path(lines[0], header))
        self.assertEqual([json.loads(line)["path"] for line in lines[1:-1]], self.entries())
        self.assertEqual(timeless(lines[-1]), timeless(tool_closing))
        # The file that is no document, the PDF, the empty file, both links and the FIFO.
        self.assertEqual(json.loads(lines[-1])["counts"]["skipped"], 6)
