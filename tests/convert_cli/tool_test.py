#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""The samna tool run as a user runs it, on documents written with the document writer.

Run with a group's name (a class below), or with none for all of them. The environment names
the built programs: SAMNA_TOOL, SAMNA_MAKE_DOCUMENTS, SAMNA_TEST_FILTER, SAMNA_MAN_PAGE.
"""

import fcntl
import json
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

TOOL = os.environ.get("SAMNA_TOOL", "samna")
MAKE_DOCUMENTS = os.environ.get("SAMNA_MAKE_DOCUMENTS", "convert_cli_documents")
FILTER = os.environ.get("SAMNA_TEST_FILTER", "")
MAN_PAGE = os.environ.get("SAMNA_MAN_PAGE", "samna.1")

FORMATS = {"text": "txt", "markdown": "md", "html": "html", "rtf": "rtf", "events": "events"}


def run(*args, stdin=None, input_bytes=None, cwd=None, env=None, timeout=60):
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([TOOL, *args], stdin=stdin, input=input_bytes, cwd=cwd, env=full_env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


def stderr_lines(process):
    return process.stderr.decode("utf-8", "replace").splitlines()


def run_on_terminal(*args, columns=80):
    """Runs the tool with standard error on a terminal; gives the exit code and what it wrote."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    process = subprocess.Popen([TOOL, *args], stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    written = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the tool ends
            break
        if not chunk:
            break
        written += chunk
    os.close(master)
    return process.wait(timeout=60), written


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_under(folder):
    """Every regular file under `folder`, relative, sorted."""
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def temporaries(folder):
    """Files the tool's temporaries could be: hidden names ending in six characters."""
    return [f for f in files_under(folder)
            if re.fullmatch(r"\..+\.[A-Za-z0-9]{6}", os.path.basename(f))]


def report_lines(path):
    """Every record of the report: the run's, the entries', the closing one."""
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f.read().splitlines()]


def file_lines(path):
    """The records of the report's entries."""
    return [line for line in report_lines(path) if line["record"] == "file"]


class ToolTest(unittest.TestCase):
    """A folder of documents: letter.sam, report.sam, damaged.sam (cut short) and notes.txt."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="samna-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.docs = self.path("docs")
        os.mkdir(self.docs)
        subprocess.run([MAKE_DOCUMENTS, self.docs], check=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def doc(self, name):
        return os.path.join(self.docs, name)

    def text_of(self, name, *options):
        process = run("convert", self.doc(name), *options)
        self.assertEqual(process.returncode, 0, process.stderr)
        return process.stdout

    def place(self, document, *relative):
        """Copies a document to a path under the test's folder."""
        target = self.path(*relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(self.doc(document), target)
        return target

    def assertExit(self, process, code):
        self.assertEqual(process.returncode, code,
                         f"stderr: {process.stderr.decode('utf-8', 'replace')}")


class SingleInput(ToolTest):
    def test_one_input_goes_to_standard_output_and_nothing_to_standard_error(self):
        process = run("convert", self.doc("letter.sam"))
        self.assertExit(process, 0)
        self.assertIn(b"Dear Ms. Marlow,", process.stdout)
        self.assertIn(b"are enclosed.", process.stdout)
        self.assertEqual(process.stderr, b"")

    def test_every_format_to_a_file_and_to_standard_output_alike(self):
        for name in FORMATS:
            with self.subTest(format=name):
                out = self.path("out", "letter." + FORMATS[name])
                os.makedirs(os.path.dirname(out), exist_ok=True)
                process = run("convert", self.doc("letter.sam"), "--to", name, "-o", out)
                self.assertExit(process, 0)
                self.assertEqual(process.stdout, b"")
                self.assertEqual(process.stderr, b"")
                self.assertEqual(read(out), self.text_of("letter.sam", "--to", name))
        self.assertEqual(temporaries(self.path("out")), [])

    def test_dash_output_is_standard_output(self):
        process = run("convert", self.doc("letter.sam"), "-o", "-")
        self.assertExit(process, 0)
        self.assertEqual(process.stdout, self.text_of("letter.sam"))

    def test_an_output_folder_takes_one_input_too(self):
        for out in (self.path("made") + "/", self.docs):
            with self.subTest(out=out):
                process = run("convert", self.doc("letter.sam"), "-o", out, "--to", "markdown")
                self.assertExit(process, 0)
                self.assertEqual(read(os.path.join(out, "letter.md")),
                                 self.text_of("letter.sam", "--to", "markdown"))

    def test_an_existing_output_is_replaced_whole(self):
        out = self.path("letter.txt")
        with open(out, "wb") as f:
            f.write(b"old contents, much longer than the new ones will be" * 100)
        self.assertExit(run("convert", self.doc("letter.sam"), "-o", out), 0)
        self.assertEqual(read(out), self.text_of("letter.sam"))

    def test_standard_input(self):
        with open(self.doc("report.sam"), "rb") as f:
            process = run("convert", "-", "--to", "html", stdin=f)
        self.assertExit(process, 0)
        self.assertIn(b"Paragraph 39", process.stdout)
        expected = self.text_of("report.sam", "--to", "text")
        with open(self.doc("report.sam"), "rb") as f:
            self.assertEqual(run("convert", "-", stdin=f).stdout, expected)

    def test_standard_input_from_a_pipe_leaves_no_temporary_file(self):
        tmp = self.path("tmp")
        os.mkdir(tmp)
        process = run("convert", "-", input_bytes=read(self.doc("letter.sam")),
                      env={"TMPDIR": tmp})
        self.assertExit(process, 0)
        self.assertEqual(process.stdout, self.text_of("letter.sam"))
        self.assertEqual(os.listdir(tmp), [])

    def test_standard_input_that_cannot_be_read_or_copied(self):
        folder_fd = os.open(self.docs, os.O_RDONLY)
        self.addCleanup(os.close, folder_fd)
        unreadable = run("convert", "-", stdin=folder_fd)
        self.assertExit(unreadable, 4)
        self.assertEqual(stderr_lines(unreadable)[0], "samna: <stdin>: cannot read: Is a directory")
        nowhere = self.path("no-such-folder")
        uncopied = run("convert", "-", input_bytes=read(self.doc("letter.sam")),
                       env={"TMPDIR": nowhere})
        self.assertExit(uncopied, 1)
        self.assertTrue(stderr_lines(uncopied)[0].startswith("samna: " + nowhere + "/"))

    def test_width_and_offsets_reach_the_core(self):
        wide = self.text_of("report.sam")
        narrow = self.text_of("report.sam", "--width", "20")
        self.assertTrue(all(len(line) <= 20 for line in narrow.decode().splitlines()))
        self.assertNotEqual(wide, narrow)
        plain = self.text_of("letter.sam", "--to", "events")
        offsets = self.text_of("letter.sam", "--to", "events", "--offsets")
        self.assertNotEqual(plain, offsets)

    def test_a_report_for_one_input(self):
        report = self.path("report.jsonl")
        out = self.path("letter.txt")
        self.assertExit(run("convert", self.doc("letter.sam"), "-o", out, "--report", report), 0)
        header, line, end = report_lines(report)
        self.assertEqual(header["options"]["to"], "text")
        self.assertEqual(header["options"]["output"], out)
        self.assertEqual(line["path"], self.doc("letter.sam"))
        self.assertEqual(line["status"], "converted")
        self.assertEqual(line["output"], out)
        self.assertEqual(end["record"], "end")
        self.assertEqual(end["counts"]["converted"], 1)


class Info(ToolTest):
    def test_a_description_of_each_file(self):
        process = run("info", self.doc("letter.sam"))
        self.assertExit(process, 0)
        self.assertNotEqual(process.stdout.strip(), b"")
        self.assertEqual(process.stderr, b"")

    def test_json_one_object_a_line(self):
        names = ["letter.sam", "damaged.sam", "notes.txt"]
        process = run("info", "--json", *[self.doc(n) for n in names])
        self.assertExit(process, 0)
        lines = process.stdout.decode().splitlines()
        self.assertEqual(len(lines), len(names))
        for line in lines:
            self.assertIsInstance(json.loads(line), dict)

    def test_standard_input(self):
        with open(self.doc("letter.sam"), "rb") as f:
            process = run("info", "--json", "-", stdin=f)
        self.assertExit(process, 0)
        self.assertIsInstance(json.loads(process.stdout), dict)

    def test_a_missing_file_is_4_and_the_others_are_still_described(self):
        missing = self.path("missing.sam")
        process = run("info", "--json", missing, self.doc("letter.sam"))
        self.assertExit(process, 4)
        error, letter = [json.loads(line) for line in process.stdout.decode().splitlines()]
        self.assertEqual(error["file"], missing)
        self.assertEqual(error["reason"], "unreadable")
        self.assertIn("No such file", error["error"])
        self.assertEqual(letter["confidence"], "yes")
        lines = stderr_lines(process)
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("samna: " + missing + ": "), lines)

    def test_a_full_standard_output_is_7(self):
        with open("/dev/full", "wb") as full:
            process = subprocess.run([TOOL, "info", self.doc("letter.sam")], stdout=full,
                                     stderr=subprocess.PIPE, timeout=60)
        self.assertExit(process, 7)
        self.assertEqual(stderr_lines(process),
                         ["samna: standard output: cannot write: No space left on device"])

    def test_a_filter_that_is_no_library_is_3(self):
        process = run("info", "--filter", self.doc("notes.txt"), self.doc("letter.sam"))
        self.assertExit(process, 3)
        self.assertEqual(process.stdout, b"")


class Usage(ToolTest):
    def test_usage_errors_are_2_with_one_line_and_touch_nothing(self):
        out = self.path("out")
        cases = {
            "no command": [],
            "unknown option": ["convert", "--colour", self.doc("letter.sam")],
            "unknown command": ["render", self.doc("letter.sam")],
            "unknown format": ["convert", self.doc("letter.sam"), "--to", "nonsense", "-o", out],
            "nothing to convert": ["convert", "-o", out],
            "several inputs without -o": ["convert", self.doc("letter.sam"), self.doc("report.sam")],
            "-r without -o": ["convert", "-r", self.docs],
            "a folder without -r": ["convert", self.docs, "-o", out],
            "standard input in a batch": ["convert", "-", self.doc("letter.sam"), "-o", out],
            "no jobs": ["convert", "-j", "0", self.doc("letter.sam")],
            "bad charset": ["convert", self.doc("letter.sam"), "--charset", "NO-SUCH-SET", "-o", out],
            "bad charset in a batch": ["convert", "-r", self.docs, "--charset", "UTF-8", "-o", out],
        }
        for name, args in cases.items():
            with self.subTest(name):
                process = run(*args)
                self.assertExit(process, 2)
                self.assertEqual(process.stdout, b"")
                self.assertTrue(stderr_lines(process), "no message")
                self.assertTrue(stderr_lines(process)[0].startswith("samna: "))
                self.assertFalse(os.path.exists(out))

    def test_a_bad_charset_is_named(self):
        process = run("convert", self.doc("letter.sam"), "--charset", "NO-SUCH-SET")
        self.assertExit(process, 2)
        self.assertIn("NO-SUCH-SET", process.stderr.decode())

    def test_help_lists_the_exit_codes_and_an_example(self):
        for args in (["--help"], ["convert", "--help"]):
            with self.subTest(args=args):
                process = run(*args)
                self.assertExit(process, 0)
                text = process.stdout.decode()
                for exit_code in ("0", "1", "2", "3", "4", "5", "6", "7", "130"):
                    self.assertRegex(text, r"\n  %s +\w" % exit_code)
                self.assertIn("130, 2, 3, 7, 8, 4, 6, 5, 1, 0", text)
                self.assertIn("samna convert ", text.split("Examples:")[1])
        info = run("info", "--help")
        self.assertExit(info, 0)
        self.assertIn("samna info ", info.stdout.decode().split("Examples:")[1])

    def test_version_names_the_tool_the_core_and_the_filter(self):
        process = run("--version", env={"SAMNA_FILTER": FILTER})
        self.assertExit(process, 0)
        lines = process.stdout.decode().splitlines()
        self.assertRegex(lines[0], r"^samna \d+\.\d+\.\d+$")
        self.assertRegex(lines[1], r"^converter core \d+\.\d+\.\d+$")
        self.assertRegex(lines[2], r"^filter /.+ \(id \d+, built \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\)$")
        self.assertEqual(len(lines), 3)

    def test_version_without_a_filter_says_so_and_is_3(self):
        process = run("--version", env={"SAMNA_FILTER": self.doc("notes.txt")})
        self.assertExit(process, 3)
        self.assertEqual(len(process.stdout.decode().splitlines()), 2)
        self.assertTrue(stderr_lines(process)[0].startswith("samna: "))


class Batch(ToolTest):
    """A folder walk over good, damaged and non-Samna files, a FIFO and a symbolic link loop,
    with the output folder inside the walked one."""

    def setUp(self):
        super().setUp()
        self.tree = self.path("archive")
        self.place("letter.sam", "archive", "letter.sam")
        self.place("report.sam", "archive", "sub", "report.sam")
        self.place("damaged.sam", "archive", "sub", "damaged.sam")
        self.place("notes.txt", "archive", "notes.txt")
        self.place("letter.sam", "archive", "sub", "deeper", "memo")
        os.mkfifo(self.path("archive", "sub", "pipe"))
        os.symlink("..", self.path("archive", "sub", "loop"))
        os.symlink(self.path("archive", "letter.sam"), self.path("archive", "alias.sam"))
        self.out = self.path("archive", "converted")
        self.report = self.path("report.jsonl")

    def convert(self, *extra):
        return run("convert", "-r", self.tree, "-o", self.out, "--to", "html",
                   "--report", self.report, *extra, timeout=60)

    def test_statuses_outputs_report_and_summary(self):
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                shutil.rmtree(self.out, ignore_errors=True)
                process = self.convert("-j", jobs)
                self.assertExit(process, 0)
                self.assertEqual(process.stdout, b"")
                self.assertEqual(files_under(self.out),
                                 ["letter.html", "sub/damaged.html", "sub/deeper/memo.html",
                                  "sub/report.html"])
                self.assertEqual(read(self.path("archive", "converted", "letter.html")),
                                 self.text_of("letter.sam", "--to", "html"))
                header = report_lines(self.report)[0]
                lines = file_lines(self.report)
                self.assertEqual(header["options"]["recursive"], [self.tree])
                status = {os.path.relpath(line["path"], self.tree): (line["status"], line["reason"])
                          for line in lines}
                self.assertEqual(status, {"letter.sam": ("converted", None),
                                          "notes.txt": ("skipped", "not-samna"),
                                          "sub/report.sam": ("converted", None),
                                          "sub/damaged.sam": ("warnings", None),
                                          "sub/deeper/memo": ("converted", None),
                                          "sub/pipe": ("skipped", "not-regular"),
                                          "sub/loop": ("skipped", "symlink"),
                                          "alias.sam": ("skipped", "symlink")})
                self.assertEqual(len(lines), len(status))
                errors = stderr_lines(process)
                damaged = self.path("archive", "sub", "damaged.sam")
                self.assertTrue(errors)
                self.assertTrue(all(e.startswith("samna: " + damaged + ": warning: ")
                                    for e in errors[:-1]), errors)
                self.assertRegex(errors[-1], r"^samna: 3 converted, 1 with warnings, 4 skipped, "
                                             r"0 failed in \d+\.\d s$")

    def test_many_workers_write_whole_report_lines(self):
        for i in range(300):
            self.place("letter.sam", "many", "sub%d" % (i % 7), "doc%03d.sam" % i)
        process = run("convert", "-r", self.path("many"), "-o", self.path("many-out"), "-j", "8",
                      "--report", self.report)
        self.assertExit(process, 0)
        lines = report_lines(self.report)
        self.assertEqual(len(lines), 302)
        self.assertEqual(lines[-1]["counts"]["converted"], 300)
        paths = [line["path"] for line in lines[1:-1]]
        self.assertEqual(len(set(paths)), 300)
        self.assertTrue(all(line["status"] == "converted" for line in lines[1:-1]))

    def test_names_that_are_not_utf8_keep_the_report_valid(self):
        folder = os.path.join(os.fsencode(self.folder), b"arch\xefv")
        os.mkdir(folder)
        shutil.copyfile(self.doc("letter.sam"), os.path.join(folder, b"caf\xe9.sam"))
        out = os.path.join(os.fsencode(self.folder), b"out\xff")
        process = run("convert", "-r", folder, "-o", out, "--report", self.report)
        self.assertExit(process, 0)
        self.assertEqual(os.listdir(out), [b"caf\xe9.txt"])
        header, line, _ = report_lines(self.report)
        self.assertEqual(header["options"]["recursive"], [os.path.join(self.folder, "arch\ufffdv")])
        self.assertEqual(header["options"]["output"], os.path.join(self.folder, "out\ufffd"))
        self.assertEqual(bytes.fromhex(line["path_hex"]), os.path.join(folder, b"caf\xe9.sam"))
        self.assertEqual(bytes.fromhex(line["output_hex"]), os.path.join(out, b"caf\xe9.txt"))

    def test_a_report_inside_the_walked_folder_is_left_out(self):
        report = self.path("archive", "sub", "report.jsonl")
        process = run("convert", "-r", self.tree, "-o", self.out, "--report", report)
        self.assertExit(process, 0)
        paths = [line["path"] for line in file_lines(report)]
        self.assertEqual(len(paths), 8)
        self.assertNotIn(report, paths)

    def test_a_second_run_walks_past_its_own_outputs(self):
        self.assertExit(self.convert(), 0)
        first = {f: read(os.path.join(self.out, f)) for f in files_under(self.out)}
        self.assertExit(self.convert(), 0)
        self.assertEqual({f: read(os.path.join(self.out, f)) for f in files_under(self.out)}, first)
        paths = [line["path"] for line in file_lines(self.report)]
        self.assertFalse([p for p in paths if p.startswith(self.out)], paths)

    def test_quiet_keeps_the_warnings_but_not_the_summary(self):
        process = self.convert("-q")
        self.assertExit(process, 0)
        errors = stderr_lines(process)
        self.assertTrue(errors)
        self.assertTrue(all(": warning: " in e for e in errors), errors)

    def test_a_terminal_gets_a_progress_bar_erased_before_the_summary(self):
        code, written = run_on_terminal("convert", "-r", self.tree, "-o", self.out, "-j", "2")
        self.assertEqual(code, 0, written)
        self.assertRegex(written, rb"\[[#.]{20}\]  \d/4 files  [\d.]+ k?B")
        self.assertIn(b"[####################]  4/4 files", written)
        erase = written.rindex(b"\r\x1b[K")
        self.assertRegex(written[erase:], rb"^\r\x1b\[Ksamna: 3 converted, 1 with warnings, "
                                          rb"4 skipped, 0 failed in \d+\.\d s\r?\n$")

    def test_the_progress_bar_fits_a_narrow_terminal(self):
        code, written = run_on_terminal("convert", "-r", self.tree, "-o", self.out, columns=30)
        self.assertEqual(code, 0, written)
        bars = [part for part in written.split(b"\r\x1b[K") if part.startswith(b"[")]
        self.assertTrue(bars)
        self.assertTrue(all(len(bar) <= 29 for bar in bars), bars)

    def test_quiet_on_a_terminal_shows_neither_bar_nor_summary(self):
        code, written = run_on_terminal("convert", "-q", self.doc("letter.sam"),
                                        self.doc("report.sam"), "-o", self.out)
        self.assertEqual(code, 0, written)
        self.assertEqual(written, b"")

    def test_a_clean_batch_says_nothing(self):
        process = run("convert", self.doc("letter.sam"), self.doc("report.sam"), "-o", self.out)
        self.assertExit(process, 0)
        self.assertEqual(process.stderr, b"")
        self.assertEqual(files_under(self.out), ["letter.txt", "report.txt"])

    def test_a_named_file_that_is_no_samna_document_is_refused_unless_accepted(self):
        notes = self.doc("notes.txt")
        process = run("convert", notes, self.doc("letter.sam"), "-o", self.out,
                      "--report", self.report)
        self.assertExit(process, 5)
        self.assertEqual(files_under(self.out), ["letter.txt"])
        self.assertEqual(stderr_lines(process)[0], "samna: " + notes + ": not a Samna document")
        statuses = {line["path"]: (line["status"], line["reason"]) for line in file_lines(self.report)}
        self.assertEqual(statuses[notes], ("failed", "not-samna"))
        accepted = run("convert", notes, self.doc("letter.sam"), "-o", self.out, "--accept-any",
                       "--report", self.report)
        self.assertExit(accepted, 0)
        self.assertEqual(files_under(self.out), ["letter.txt", "notes.txt"])
        # One line, not the damage that reading a text file as a document runs into.
        line, summary = stderr_lines(accepted)
        self.assertTrue(line.startswith("samna: " + notes + ": warning: "), line)
        self.assertRegex(summary, r"^samna: 1 converted, 1 with warnings, 0 skipped, 0 failed")

    def test_a_skipped_file_is_reported_with_its_reason_and_without_a_result(self):
        self.assertExit(self.convert(), 0)
        notes = [rec for rec in file_lines(self.report) if rec["path"].endswith("notes.txt")]
        self.assertEqual(notes, [{"schema": 1, "record": "file", "path": notes[0]["path"],
                                  "status": "skipped", "reason": "not-samna",
                                  "message": "not a Samna document", "output": None}])

    def test_no_temporary_file_is_left(self):
        self.assertExit(self.convert("-j", "3"), 0)
        self.assertEqual(temporaries(self.tree), [])


class Collisions(ToolTest):
    """Inputs whose outputs coincide: the later one in sorted order fails, whatever -j; two
    folders walked each go under their own name."""

    def setUp(self):
        super().setUp()
        self.place("letter.sam", "a", "letter")
        self.place("report.sam", "a", "letter.sam")
        self.place("damaged.sam", "b", "letter.sam")
        self.out = self.path("out")
        self.report = self.path("report.jsonl")

    def test_the_later_input_fails_and_nothing_is_overwritten(self):
        first = self.path("a", "letter")
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                shutil.rmtree(self.out, ignore_errors=True)
                process = run("convert", "-r", self.path("a"), "-o", self.out,
                              "-j", jobs, "--report", self.report)
                self.assertExit(process, 7)
                self.assertEqual(files_under(self.out), ["letter.txt"])
                self.assertEqual(read(os.path.join(self.out, "letter.txt")), self.text_of("letter.sam"))
                errors = [e for e in stderr_lines(process) if "already the output of" in e]
                self.assertEqual(errors, [
                    "samna: %s: output %s is already the output of %s"
                    % (self.path("a", "letter.sam"), os.path.join(self.out, "letter.txt"), first)])
                statuses = {rec["path"]: (rec["status"], rec["reason"]) for rec in file_lines(self.report)}
                self.assertEqual(statuses, {first: ("converted", None),
                                            self.path("a", "letter.sam"): ("failed", "collision")})

    def test_two_folders_go_each_under_its_own_name(self):
        process = run("convert", "-r", self.path("b"), self.path("a"), "-o", self.out)
        self.assertExit(process, 7)  # a/letter and a/letter.sam still collide
        self.assertEqual(files_under(self.out), ["a/letter.txt", "b/letter.txt"])
        self.assertEqual(read(os.path.join(self.out, "b", "letter.txt")), self.text_of("damaged.sam"))

    def test_two_folders_of_one_name_are_a_usage_error(self):
        self.place("letter.sam", "c", "a", "x.sam")
        process = run("convert", "-r", self.path("a"), self.path("c", "a"), "-o", self.out)
        self.assertExit(process, 2)
        self.assertIn("two folders named a", process.stderr.decode())
        self.assertFalse(os.path.exists(self.out))

    def test_named_files_collide_by_their_base_names(self):
        process = run("convert", self.path("b", "letter.sam"), self.path("a", "letter.sam"),
                      "-o", self.out)
        self.assertExit(process, 7)
        self.assertEqual(read(os.path.join(self.out, "letter.txt")), self.text_of("report.sam"))

    def test_one_file_named_twice_is_converted_once(self):
        letter = self.path("a", "letter.sam")
        process = run("convert", letter, letter, "-o", self.out, "--report", self.report)
        self.assertExit(process, 0)
        self.assertEqual(sorted((rec["status"], rec["reason"] or "") for rec in file_lines(self.report)),
                         [("converted", ""), ("skipped", "duplicate")])


class Resume(ToolTest):
    def test_skip_existing_resumes_and_appends_to_the_report(self):
        for i in range(6):
            self.place("report.sam", "in", "doc%d.sam" % i)
        out = self.path("out")
        report = self.path("report.jsonl")
        self.assertExit(run("convert", "-r", self.path("in"), "-o", out, "--report", report), 0)
        self.assertEqual(len(report_lines(report)), 8)
        os.remove(os.path.join(out, "doc2.txt"))
        with open(os.path.join(out, "doc4.txt"), "wb") as f:
            f.write(b"kept")
        process = run("convert", "-r", self.path("in"), "-o", out, "--report", report,
                      "--skip-existing")
        self.assertExit(process, 0)
        self.assertEqual(read(os.path.join(out, "doc4.txt")), b"kept")
        self.assertEqual(read(os.path.join(out, "doc2.txt")), self.text_of("report.sam"))
        lines = report_lines(report)
        self.assertEqual(len(lines), 16)
        self.assertEqual(lines[8]["record"], "run")
        self.assertTrue(lines[8]["options"]["skip_existing"])
        second = {os.path.basename(rec["path"]): (rec["status"], rec["reason"]) for rec in lines[9:-1]}
        self.assertEqual(second, {"doc%d.sam" % i: ("converted", None) if i == 2 else ("skipped", "exists")
                                  for i in range(6)})

    def test_a_new_run_truncates_the_report(self):
        report = self.path("report.jsonl")
        for _ in range(2):
            self.assertExit(run("convert", self.doc("letter.sam"), "-o", self.path("l.txt"),
                                "--report", report), 0)
        self.assertEqual(len(report_lines(report)), 3)


class Strict(ToolTest):
    def test_exit_codes_and_no_output_for_a_failed_file(self):
        cases = [("letter.sam", False, 0), ("damaged.sam", False, 0), ("notes.txt", False, 5),
                 ("letter.sam", True, 0), ("damaged.sam", True, 6), ("notes.txt", True, 5)]
        for name, strict, exit_code in cases:
            with self.subTest(name=name, strict=strict):
                out = self.path("%s-%s.out" % (name, "strict" if strict else "lenient"))
                process = run("convert", self.doc(name), "-o", out, *(["--strict"] if strict else []))
                self.assertExit(process, exit_code)
                self.assertEqual(os.path.exists(out), exit_code == 0)
                if name != "letter.sam":
                    self.assertIn("samna: " + self.doc(name) + ": ", process.stderr.decode())
                if name == "notes.txt":
                    self.assertEqual(len(stderr_lines(process)), 1)

    def test_a_batch_ends_with_the_damaged_code_over_the_not_samna_one(self):
        out = self.path("out")
        report = self.path("report.jsonl")
        process = run("convert", "--strict", "-r", self.docs, "-o", out, "--report", report)
        self.assertExit(process, 6)
        self.assertEqual(files_under(out), ["letter.txt", "report.txt"])
        statuses = {os.path.basename(rec["path"]): (rec["status"], rec["reason"]) for rec in file_lines(report)}
        self.assertEqual(statuses, {"letter.sam": ("converted", None), "report.sam": ("converted", None),
                                    "damaged.sam": ("failed", "damaged"), "notes.txt": ("failed", "not-samna"),
                                    "stray.sam": ("failed", "damaged"), "relisted.sam": ("failed", "limit")})
        self.assertRegex(stderr_lines(process)[-1], r"2 converted, 0 with warnings, 0 skipped, 4 failed")


class Failures(ToolTest):
    def test_a_missing_file_is_4_and_names_it(self):
        missing = self.path("missing.sam")
        out = self.path("missing.txt")
        process = run("convert", missing, "-o", out)
        self.assertExit(process, 4)
        lines = stderr_lines(process)
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("samna: " + missing + ": "), lines)
        self.assertFalse(os.path.exists(out))

    def test_pdf_without_libreoffice_is_8_and_names_the_package(self):
        out = self.path("letter.pdf")
        process = run("convert", self.doc("letter.sam"), "--to", "pdf", "-o", out,
                      env={"PATH": self.path("no-programs-here")})
        self.assertExit(process, 8)
        self.assertIn("libreoffice-writer-nogui", process.stderr.decode())
        self.assertFalse(os.path.exists(out))

    def test_a_fifo_named_on_the_command_line_is_refused_without_hanging(self):
        fifo = self.path("pipe.sam")
        os.mkfifo(fifo)
        process = run("convert", fifo, timeout=20)
        self.assertExit(process, 4)

    def test_unwritable_outputs_are_7(self):
        blocker = self.place("notes.txt", "blocker")
        cases = {
            "a file in the way of the output's folder": ["-o", os.path.join(blocker, "out.txt")],
            "a file in the way of the output folder": ["-o", blocker, self.doc("report.sam")],
        }
        for name, args in cases.items():
            with self.subTest(name):
                process = run("convert", self.doc("letter.sam"), *args)
                self.assertExit(process, 7)
                self.assertIn(blocker, stderr_lines(process)[0])
        self.assertEqual(read(blocker), read(self.doc("notes.txt")))

    @unittest.skipIf(os.geteuid() == 0, "root writes into every folder")
    def test_a_folder_without_write_permission_is_7(self):
        locked = self.path("locked")
        os.mkdir(locked, 0o555)
        self.addCleanup(os.chmod, locked, 0o755)
        for args in (["-o", os.path.join(locked, "letter.txt")],
                     ["-o", locked, self.doc("report.sam")]):
            with self.subTest(args=args):
                process = run("convert", self.doc("letter.sam"), *args)
                self.assertExit(process, 7)
                self.assertIn("Permission denied", process.stderr.decode())
                self.assertEqual(os.listdir(locked), [])

    def test_an_output_that_is_its_input_is_7_and_leaves_it(self):
        notes = self.place("notes.txt", "notes.txt")
        for args in (["-o", notes], ["-o", self.folder, self.doc("letter.sam")]):
            with self.subTest(args=args):
                process = run("convert", notes, "--to", "text", "--accept-any", *args)
                self.assertExit(process, 7)
                self.assertIn("samna: " + notes + ": output " + notes, process.stderr.decode())
                self.assertEqual(read(notes), read(self.doc("notes.txt")))

    def test_a_full_standard_output_is_7(self):
        with open("/dev/full", "wb") as full:
            process = subprocess.run([TOOL, "convert", self.doc("report.sam")], stdout=full,
                                     stderr=subprocess.PIPE, timeout=60)
        self.assertExit(process, 7)
        self.assertIn("standard output", process.stderr.decode())

    def test_the_output_code_outranks_the_missing_file_code(self):
        out = self.path("out")
        os.makedirs(os.path.join(out, "letter.txt", "occupied"))
        process = run("convert", self.path("missing.sam"), self.doc("letter.sam"),
                      self.doc("report.sam"), "-o", out, "-j", "1")
        self.assertExit(process, 7)
        self.assertEqual(sorted(os.listdir(out)), ["letter.txt", "report.txt"])
        self.assertEqual(temporaries(out), [])

    def test_a_filter_that_is_no_library_is_3_before_any_file(self):
        out = self.path("out")
        for filter_path in (self.doc("notes.txt"), self.path("no-such-library.so")):
            with self.subTest(filter=filter_path):
                process = run("convert", "-r", self.docs, "-o", out, "--filter", filter_path)
                self.assertExit(process, 3)
                self.assertEqual(len(stderr_lines(process)), 1)
                self.assertFalse(os.path.exists(out))

    def test_an_unwritable_report_is_7_before_any_file(self):
        out = self.path("out")
        process = run("convert", "-r", self.docs, "-o", out,
                      "--report", self.path("no-folder", "report.jsonl"))
        self.assertExit(process, 7)
        self.assertFalse(os.path.exists(out))


class Interrupt(ToolTest):
    COUNT = 3000

    def setUp(self):
        super().setUp()
        for i in range(self.COUNT):
            self.place("report.sam", "in", "d%04d.sam" % i)
        self.expected = self.text_of("report.sam", "--to", "events", "--offsets")

    def interrupt(self, signals, out, report):
        """Starts a batch, sends the signals once its first output appears, and waits."""
        process = subprocess.Popen([TOOL, "convert", "-r", self.path("in"), "-o", out, "-j", "2",
                                    "--to", "events", "--offsets", "--report", report],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.isdir(out) and any(not n.startswith(".") for n in os.listdir(out)):
                break
            time.sleep(0.001)
        for signal_number in signals:
            process.send_signal(signal_number)
        _, stderr = process.communicate(timeout=60)
        return process.returncode, stderr

    def test_a_signal_during_a_batch_is_130_with_whole_outputs_and_no_temporaries(self):
        # A second signal ends the run at once, from the handler.
        cases = {"SIGINT": [signal.SIGINT], "SIGTERM": [signal.SIGTERM],
                 "SIGINT twice": [signal.SIGINT, signal.SIGINT]}
        for name, signals in cases.items():
            with self.subTest(name):
                out = self.path("out", name)
                report = self.path(name + ".jsonl")
                returncode, stderr = self.interrupt(signals, out, report)
                self.assertEqual(returncode, 130, stderr)
                outputs = os.listdir(out)
                self.assertEqual(temporaries(out), [])
                self.assertLess(len(outputs), self.COUNT, "the batch ended before the signal")
                for output in outputs:
                    self.assertEqual(read(os.path.join(out, output)), self.expected, output)
                lines = report_lines(report)
                self.assertEqual(lines[0]["record"], "run")
                converted = {os.path.basename(rec["output"]) for rec in lines[1:]
                             if rec["record"] == "file" and rec["status"] == "converted"}
                self.assertLessEqual(converted, set(outputs))
                if len(signals) == 1:
                    # A first signal ends the run in order: every file has its line, the
                    # closing record says it was interrupted.
                    self.assertEqual(converted, set(outputs))
                    self.assertIn(b"interrupted", stderr)
                    self.assertEqual(lines[-1]["record"], "end")
                    self.assertTrue(lines[-1]["interrupted"])
                    self.assertEqual(len([rec for rec in lines if rec["record"] == "file"]), self.COUNT)
                    reasons = {rec["reason"] for rec in lines
                               if rec["record"] == "file" and rec["status"] != "converted"}
                    self.assertEqual(reasons, {"interrupted"})


def option_names(text):
    """The options a help text or man page lists: -x and --name tokens at an entry's start."""
    names = set()
    for line in text.splitlines():
        entry = re.match(r"^\s*(-[^ ].*?)(?:\s{2,}|$)", line)
        if entry:
            names.update(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", entry.group(1)))
    return names


def man_options(page):
    """The options of the man page's .TP entries that name options, escapes and macros removed."""
    plain = re.sub(r"\\f[BIRP]", "", page).replace("\\-", "-")
    lines = plain.splitlines()
    names = set()
    for i, line in enumerate(lines[:-1]):
        entry = re.sub(r"^\.[BIR]+ ", "", lines[i + 1]).replace('"', "")
        if line.startswith(".TP") and entry.startswith("-"):
            names.update(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", entry))
    return names


class ManPage(unittest.TestCase):
    def test_groff_has_nothing_to_say(self):
        process = subprocess.run(["groff", "-man", "-ww", "-z", MAN_PAGE],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(process.stdout + process.stderr, b"")

    def test_the_options_match_the_help(self):
        help_options = set()
        for args in (["--help"], ["convert", "--help"], ["info", "--help"], ["view", "--help"]):
            help_options |= option_names(run(*args).stdout.decode())
        with open(MAN_PAGE, encoding="utf-8") as f:
            page_options = man_options(f.read())
        self.assertIn("--skip-existing", help_options)
        self.assertEqual(page_options, help_options)

    def test_the_formats_match_the_help(self):
        help_text = run("convert", "--help").stdout.decode()
        listed = re.search(r"--to FORMAT +The output format: (.*) \(default text", help_text)
        with open(MAN_PAGE, encoding="utf-8") as f:
            page = f.read()
        entry = re.search(r"^\.BI \\-\\-to .*\nThe output format:\n\.BR (.*)$", page, re.M)
        self.assertEqual(re.findall(r"\w+", listed.group(1)),
                         [w for w in re.findall(r"\w+", entry.group(1))
                          if w not in ("the", "default", "or")])

    def test_the_exit_codes_match_the_help(self):
        with open(MAN_PAGE, encoding="utf-8") as f:
            page = f.read()
        codes = re.findall(r"^\.TP\n\.B (\d+)$", page, re.M)
        self.assertEqual(codes, ["0", "1", "2", "3", "4", "5", "6", "7", "8", "130"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]], verbosity=2)
