#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""A migration an archivist can sign off, tried on one messy archive.

The archive holds good and damaged documents, foreign and empty files, nested folders, names
with control characters and bytes that are not UTF-8, a name of the longest length, symbolic
links (to a file, dangling, looping), a FIFO, an unreadable file and folder, and a foreign file
beside a document of the same stem. Each claim the tool makes is a row of a table below; the
report of the whole archive is checked line by line against the tree: every entry has its line,
every reason is one of the documented ones, every hash is the file's on disk.

The tests run as root here, and root reads and writes through permission bits: the cases about
permissions run the tool as an unprivileged user (setpriv). Device targets are made in the
test's own folder, never a system device.
"""

import atexit
import hashlib
import json
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_test import MAKE_DOCUMENTS, TOOL, file_lines, read, report_lines, run, stderr_lines  # noqa: E402

REASONS = {"not-samna", "exists", "collision", "duplicate", "not-regular", "symlink", "unreadable",
           "name-too-long", "output", "is-input", "damaged", "limit", "strict", "external", "memory",
           "cancelled", "interrupted", "aborted", "stale-temporary", "filter", "charset", "failed"}

ROOT = os.geteuid() == 0
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]

LONGEST = b"x" * 251 + b".sam"  # 255 bytes: its text output fits, its HTML output does not


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


_NOBODY_TOOL = {}


def tool_for_nobody():
    """The tool and its two libraries copied where the unprivileged user can run them: the build
    tree may lie in a folder only root enters (a checkout in /root). The tool finds the core
    through LD_LIBRARY_PATH, the core the filter beside itself. Made once, removed at exit."""
    if not _NOBODY_TOOL:
        folder = tempfile.mkdtemp(prefix="samna-nobody-tool-")
        atexit.register(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        linked = subprocess.run(["ldd", shutil.which(TOOL) or TOOL], capture_output=True, text=True, check=True)
        core = re.search(r"libsamna-convert\.so\.0 => (\S+)", linked.stdout).group(1)
        version = subprocess.run([TOOL, "--version"], capture_output=True, text=True, check=True).stdout
        filter_library = re.search(r"^filter (\S+)", version, re.M).group(1)
        shutil.copy(shutil.which(TOOL) or TOOL, os.path.join(folder, "samna"))
        shutil.copy(core, os.path.join(folder, "libsamna-convert.so.0"))
        shutil.copy(filter_library, os.path.join(folder, "libsamna.so.0"))
        for name in os.listdir(folder):
            os.chmod(os.path.join(folder, name), 0o755)
        _NOBODY_TOOL.update(tool=os.path.join(folder, "samna"), env={"LD_LIBRARY_PATH": folder})
    return _NOBODY_TOOL["tool"], _NOBODY_TOOL["env"]


def as_nobody(*args, env=None, cwd=None):
    tool, tool_env = tool_for_nobody()
    full_env = dict(os.environ)
    full_env.update(tool_env)
    full_env.update(env or {})
    return subprocess.run([*NOBODY, tool, *args], env=full_env, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


def entries_under(folder):
    """Every entry a walk meets below `folder`, as bytes paths, folders entered, links not."""
    found = []
    for root, dirs, files in os.walk(folder):
        for name in files:
            found.append(os.path.join(root, name))
        for name in list(dirs):
            path = os.path.join(root, name)
            if os.path.islink(path):
                found.append(path)
                dirs.remove(name)
            elif not os.access(path, os.R_OK | os.X_OK) or (os.stat(path).st_mode & 0o777) == 0:
                found.append(path)  # an unreadable folder is an entry of its own
                dirs.remove(name)
    return sorted(found)


def path_of(line, key="path"):
    """A report path as bytes: from its _hex form when it has one."""
    if key + "_hex" in line:
        return bytes.fromhex(line[key + "_hex"])
    return os.fsencode(line[key])


class Archive(unittest.TestCase):
    """The messy archive, made afresh for each test in a folder the unprivileged user may enter."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="samna-archive-")
        os.chmod(self.folder, 0o755)
        self.addCleanup(self.remove)
        self.docs = self.path("docs")
        os.mkdir(self.docs)
        subprocess.run([MAKE_DOCUMENTS, self.docs], check=True)
        self.tree = self.path("archive")
        self.build_archive()
        self.out = self.path("converted")
        self.report = self.path("migration.jsonl")

    def remove(self):
        for root, dirs, _ in os.walk(self.folder):
            for name in dirs:
                path = os.path.join(root, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def doc(self, name):
        return os.path.join(self.docs, name)

    def put(self, document, *relative):
        target = os.path.join(os.fsencode(self.tree), *[os.fsencode(p) for p in relative])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(self.doc(document), target)
        return target

    def build_archive(self):
        self.put("letter.sam", "letter.sam")
        self.put("report.sam", "sub", "report.sam")
        self.put("damaged.sam", "sub", "damaged.sam")
        self.put("stray.sam", "sub", "deeper", "stray.sam")
        self.put("letter.sam", "minutes.sam")
        self.put("notes.txt", "minutes.bak")  # foreign, sorted before minutes.sam
        self.put("notes.txt", "notes.txt")
        with open(os.path.join(self.tree, "empty.sam"), "wb"):
            pass
        with open(os.path.join(self.tree, "paper.pdf"), "wb") as f:
            f.write(b"%PDF-1.4\n" + b"0" * 4000)
        self.put("letter.sam", "esc\x1b[31mred\x07.sam")
        self.put("letter.sam", "new\nline.sam")
        self.put("letter.sam", b"caf\xe9.sam")
        self.put("letter.sam", LONGEST)
        os.mkfifo(os.path.join(self.tree, "pipe.sam"))
        os.symlink("letter.sam", os.path.join(self.tree, "alias.sam"))
        os.symlink("missing.sam", os.path.join(self.tree, "dangling.sam"))
        os.symlink(".", os.path.join(self.tree, "loop"))
        locked = self.put("letter.sam", "locked.sam")
        os.chmod(locked, 0)
        self.put("letter.sam", "closed", "inside.sam")
        os.chmod(os.path.join(self.tree, "closed"), 0)

    def convert_archive(self, *extra, nobody=False):
        args = ["convert", "-r", self.tree, "-o", self.out, "--to", "html", "--report",
                self.report, *extra]
        return as_nobody(*args) if nobody else run(*args)

    def assertExit(self, process, code):
        self.assertEqual(process.returncode, code, process.stderr.decode("utf-8", "replace"))


@unittest.skipUnless(ROOT, "the permission cases run the tool as another user")
class TheReport(Archive):
    """The report of the whole archive, line by line against the tree."""

    def setUp(self):
        super().setUp()
        os.chmod(self.folder, 0o777)
        self.process = self.convert_archive(nobody=True)
        self.lines = report_lines(self.report)

    def test_every_entry_the_walk_meets_has_exactly_one_line(self):
        expected = set(entries_under(os.fsencode(self.tree)))
        reported = [path_of(line) for line in self.lines if line["record"] == "file"]
        self.assertEqual(len(reported), len(set(reported)), "an entry reported twice")
        self.assertEqual(set(reported), expected)

    def test_the_first_and_the_last_records_describe_the_run(self):
        header, end = self.lines[0], self.lines[-1]
        self.assertEqual(header["record"], "run")
        self.assertRegex(header["started"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(header["cwd"], os.getcwd())
        self.assertEqual(end["record"], "end")
        self.assertFalse(end["interrupted"])
        self.assertRegex(end["finished"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        files = [line for line in self.lines if line["record"] == "file"]
        for status in ("converted", "warnings", "skipped", "failed"):
            self.assertEqual(end["counts"][status], sum(1 for rec in files if rec["status"] == status), status)

    def test_every_line_that_is_not_converted_says_why(self):
        for line in self.lines:
            if line["record"] != "file" or line["status"] == "converted":
                continue
            with self.subTest(path=line["path"]):
                if line["status"] != "warnings":
                    self.assertIn(line["reason"], REASONS)
                    self.assertTrue(line["message"])

    def test_sizes_and_hashes_are_the_files_on_disk(self):
        for line in self.lines:
            if line["record"] != "file":
                continue
            with self.subTest(path=line["path"]):
                if "sha256_out" in line:
                    output = path_of(line, "output")
                    self.assertEqual(os.path.getsize(output), line["bytes_out"])
                    self.assertEqual(sha256(output), line["sha256_out"])
                else:
                    self.assertNotIn("bytes_out", line)
                if line.get("sha256_in"):
                    self.assertEqual(sha256(path_of(line)), line["sha256_in"])

    def test_what_becomes_of_each_entry(self):
        by_name = {os.path.relpath(path_of(rec), os.fsencode(self.tree)): (rec["status"], rec["reason"])
                   for rec in self.lines if rec["record"] == "file"}
        rows = [
            (b"letter.sam", ("converted", None)),
            (b"minutes.sam", ("converted", None)),
            (b"minutes.bak", ("skipped", "not-samna")),
            (b"notes.txt", ("skipped", "not-samna")),
            (b"empty.sam", ("skipped", "not-samna")),
            (b"paper.pdf", ("skipped", "not-samna")),
            (b"sub/damaged.sam", ("warnings", None)),
            (b"sub/deeper/stray.sam", ("warnings", None)),
            (b"esc\x1b[31mred\x07.sam", ("converted", None)),
            (b"new\nline.sam", ("converted", None)),
            (b"caf\xe9.sam", ("converted", None)),
            (LONGEST, ("failed", "name-too-long")),
            (b"pipe.sam", ("skipped", "not-regular")),
            (b"alias.sam", ("skipped", "symlink")),
            (b"dangling.sam", ("skipped", "symlink")),
            (b"loop", ("skipped", "symlink")),
            (b"locked.sam", ("failed", "unreadable")),
            (b"closed", ("failed", "unreadable")),
        ]
        for name, expected in rows:
            with self.subTest(name=name):
                self.assertEqual(by_name[name], expected)
        self.assertExit(self.process, 7)  # the name too long outranks the unreadable files

    def test_names_not_utf8_keep_their_bytes_for_the_output_too(self):
        line = next(rec for rec in self.lines if rec.get("path_hex", "").endswith("636166e92e73616d"))
        self.assertEqual(bytes.fromhex(line["output_hex"]), os.path.join(os.fsencode(self.out), b"caf\xe9.html"))

    def test_messages_are_one_line_each_with_control_characters_escaped(self):
        text = self.process.stderr
        for control in (b"\x1b", b"\x07"):
            self.assertNotIn(control, text)
        lines = text.decode().splitlines()
        self.assertTrue(all(line.startswith("samna: ") for line in lines), lines)
        self.assertFalse(any("esc\x1b" in line for line in lines))


class Outputs(Archive):
    """-o and what is already there: nothing a run did not make is replaced."""

    def convert(self, target, *extra):
        return run("convert", self.doc("letter.sam"), "-o", target, *extra)

    def test_a_symbolic_link_is_followed_and_left_a_link(self):
        target = self.path("real.txt")
        with open(target, "w") as f:
            f.write("old")
        link = self.path("link.txt")
        os.symlink(target, link)
        self.assertExit(self.convert(link), 0)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(read(target), run("convert", self.doc("letter.sam")).stdout)

    def test_a_dangling_link_is_an_error_and_nothing_is_made(self):
        link = self.path("dangling.txt")
        os.symlink(self.path("nowhere.txt"), link)
        process = self.convert(link)
        self.assertExit(process, 7)
        self.assertIn("dangling", process.stderr.decode())
        self.assertFalse(os.path.exists(self.path("nowhere.txt")))

    def test_a_fifo_is_written_through_and_stays_a_fifo(self):
        fifo = self.path("out.fifo")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(read(fifo)))
        reader.start()
        self.assertExit(self.convert(fifo), 0)
        reader.join(timeout=30)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(got, [run("convert", self.doc("letter.sam")).stdout])

    @unittest.skipUnless(ROOT, "making a device node needs root")
    def test_a_device_is_written_through_and_stays_a_device(self):
        device = self.path("null")
        os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        self.assertExit(self.convert(device), 0)
        self.assertTrue(stat.S_ISCHR(os.lstat(device).st_mode))

    def test_dev_stdout_is_the_descriptor_so_appending_keeps_appending(self):
        log = self.path("log.txt")
        with open(log, "w") as f:
            f.write("before\n")
        shell = "%s convert %s -o /dev/stdout >> %s" % (TOOL, self.doc("letter.sam"), log)
        self.assertEqual(subprocess.run(shell, shell=True).returncode, 0)
        self.assertEqual(read(log), b"before\n" + run("convert", self.doc("letter.sam")).stdout)

    def test_in_a_batch_an_output_in_the_way_fails_its_input(self):
        os.makedirs(self.out)
        os.symlink(self.path("elsewhere.html"), os.path.join(self.out, "letter.html"))
        os.mkfifo(os.path.join(self.out, "minutes.html"))
        self.convert_archive()
        reasons = {os.path.basename(rec["path"]): rec["reason"] for rec in file_lines(self.report)}
        self.assertEqual(reasons["letter.sam"], "not-regular")
        self.assertEqual(reasons["minutes.sam"], "not-regular")
        self.assertTrue(os.path.islink(os.path.join(self.out, "letter.html")))
        self.assertFalse(os.path.exists(self.path("elsewhere.html")))

    def test_strict_writes_nothing_anywhere_for_a_failing_file(self):
        process = run("convert", "--strict", self.doc("damaged.sam"))
        self.assertExit(process, 6)
        self.assertEqual(process.stdout, b"")
        process = run("convert", "--strict", self.doc("damaged.sam"), "-o", self.path("d.txt"),
                      "--report", self.report)
        self.assertFalse(os.path.exists(self.path("d.txt")))
        line = file_lines(self.report)[0]
        self.assertEqual((line["status"], line["reason"]), ("failed", "damaged"))
        self.assertNotIn("bytes_out", line)
        self.assertNotIn("sha256_out", line)

    def test_the_longest_names_work_and_one_that_grows_past_them_fails(self):
        longest = self.put("letter.sam", LONGEST)
        text_out = os.path.join(os.fsencode(self.out), LONGEST[:-4] + b".txt")
        self.assertExit(run("convert", longest, "-o", os.fsencode(self.out) + b"/"), 0)
        self.assertTrue(os.path.exists(text_out))
        process = run("convert", longest, "-o", os.fsencode(self.out) + b"/", "--to", "html",
                      "--report", self.report)
        self.assertExit(process, 7)
        self.assertEqual(file_lines(self.report)[0]["reason"], "name-too-long")

    def test_stale_temporaries_of_a_killed_run_are_removed_and_reported(self):
        os.makedirs(self.out)
        stale = os.path.join(self.out, ".samna-Ab12Cd")
        live = os.path.join(self.out, ".samna-Ef34Gh")
        other = os.path.join(self.out, ".samna-notours")
        for path in (stale, live, other):
            with open(path, "w") as f:
                f.write("left")
            os.utime(path, (time.time() - 60, time.time() - 60))
        holder = subprocess.Popen(["flock", live, "sleep", "30"])
        self.addCleanup(holder.kill)
        time.sleep(0.3)
        run("convert", self.doc("letter.sam"), "-o", self.out + "/", "--report", self.report)
        self.assertFalse(os.path.exists(stale))
        self.assertTrue(os.path.exists(live))
        self.assertTrue(os.path.exists(other))
        removed = [rec for rec in report_lines(self.report) if rec["record"] == "temporary"]
        self.assertEqual([(rec["path"], rec["status"], rec["reason"]) for rec in removed],
                         [(stale, "removed", "stale-temporary")])


class Planning(Archive):
    def test_a_foreign_file_never_takes_a_documents_output(self):
        process = self.convert_archive()
        self.assertTrue(os.path.exists(os.path.join(self.out, "minutes.html")))
        self.assertNotIn("already the output", process.stderr.decode())

    def test_one_file_named_twice_is_converted_once(self):
        letter = self.doc("letter.sam")
        process = run("convert", letter, letter, "-o", self.out, "--report", self.report)
        self.assertExit(process, 0)
        self.assertEqual(sorted(rec["reason"] or "" for rec in file_lines(self.report)), ["", "duplicate"])

    def test_two_roots_with_the_same_children_go_under_their_names(self):
        for root in ("a", "b"):
            os.makedirs(self.path(root))
            shutil.copyfile(self.doc("letter.sam"), self.path(root, "x.sam"))
        self.assertExit(run("convert", "-r", self.path("a"), self.path("b"), "-o", self.out), 0)
        self.assertEqual(sorted(os.listdir(self.out)), ["a", "b"])

    def test_a_named_foreign_file_is_refused_and_accepted_on_request(self):
        pdf = os.path.join(self.tree, "paper.pdf")
        refused = run("convert", pdf)
        self.assertExit(refused, 5)
        self.assertEqual(refused.stdout, b"")
        self.assertIn("not a Samna document", refused.stderr.decode())
        self.assertExit(run("convert", "--accept-any", pdf), 0)

    def test_a_dry_run_plans_and_screens_and_writes_nothing(self):
        process = self.convert_archive("--dry-run")
        self.assertFalse(os.path.exists(os.path.join(self.out, "letter.html")))
        statuses = {os.path.basename(path_of(rec)): rec["status"] for rec in file_lines(self.report)}
        self.assertEqual(statuses[b"letter.sam"], "planned")
        self.assertEqual(statuses[b"notes.txt"], "skipped")
        self.assertEqual(report_lines(self.report)[-1]["counts"]["planned"],
                         sum(1 for s in statuses.values() if s == "planned"))
        self.assertIn(process.returncode, (0, 4, 7))


class Messages(Archive):
    def test_usage_errors_in_the_tools_words(self):
        cases = {
            ("convert", "--to", "html", "--width", "20", "x.sam"): "--width applies to text only, not to html",
            ("convert", "--to", "text", "--offsets", "x.sam"): "--offsets applies to events only",
            ("convert", "--width", "-1", "x.sam"): "--width takes a number of columns",
            ("convert", "--colour", "x.sam"): "unknown option --colour",
            ("info",): "nothing to describe",
            ("render", "x.sam"): "unknown command 'render'",
        }
        for args, said in cases.items():
            with self.subTest(args=args):
                process = run(*args)
                self.assertExit(process, 2)
                line, = stderr_lines(process)
                self.assertIn(said, line)
                self.assertIn("--help", line)

    def test_the_formats_extensions_name_them_too(self):
        for alias, name in (("txt", "text"), ("md", "markdown"), ("htm", "html")):
            with self.subTest(alias=alias):
                self.assertEqual(run("convert", self.doc("letter.sam"), "--to", alias).stdout,
                                 run("convert", self.doc("letter.sam"), "--to", name).stdout)

    def test_warnings_of_one_kind_are_summed_up_after_the_first_few(self):
        process = run("convert", self.doc("stray.sam"), "--report", self.report)
        lines = stderr_lines(process)
        self.assertEqual(len(lines), 4, lines)
        self.assertIn("and 27 more warnings of kind damage", lines[-1])
        self.assertEqual(len(file_lines(self.report)[0]["warnings"]), 30)

    def test_offsets_lie_inside_the_file(self):
        with open(self.doc("report.sam"), "rb") as f:
            data = f.read()
        half = self.path("half.sam")
        with open(half, "wb") as f:
            f.write(data[:len(data) // 2])
        run("convert", half, "--report", self.report)
        for warning in file_lines(self.report)[0]["warnings"]:
            if warning["file_offset"] is not None:
                self.assertLess(warning["file_offset"], len(data) // 2, warning)

    def test_strict_fails_a_stream_stopped_at_its_limit_like_damage(self):
        process = run("convert", "--strict", self.doc("relisted.sam"), "--report", self.report)
        self.assertExit(process, 6)
        self.assertEqual(file_lines(self.report)[0]["reason"], "limit")
        lifted = run("convert", "--strict", "--max-stream", "none", self.doc("relisted.sam"))
        self.assertExit(lifted, 1)  # the notes of blocks listed again remain


class Info(Archive):
    def test_info_and_the_report_count_the_same_characters(self):
        for name in ("letter.sam", "report.sam", "damaged.sam"):
            with self.subTest(name=name):
                info = json.loads(run("info", "--json", self.doc(name)).stdout)
                run("convert", self.doc(name), "-o", self.path(name + ".txt"), "--report", self.report)
                line = file_lines(self.report)[0]
                self.assertEqual(info["characters"], line["characters"])
                self.assertEqual(info["paragraphs"], line["paragraphs"])

    def test_a_foreign_file_is_said_so_in_words_and_nothing_more(self):
        process = run("info", os.path.join(self.tree, "paper.pdf"))
        self.assertExit(process, 0)
        text = process.stdout.decode()
        self.assertIn("it does not begin with the bytes 1A 53", text)
        self.assertIn("%PDF-1.4", text)
        self.assertNotIn("damage", text)
        self.assertEqual(len(text.splitlines()), 3)

    def test_one_json_line_for_every_input(self):
        process = run("info", "--json", os.path.join(self.tree, "pipe.sam"), self.doc("letter.sam"),
                      timeout=20)
        self.assertExit(process, 4)
        first, second = [json.loads(rec) for rec in process.stdout.decode().splitlines()]
        self.assertEqual(first["reason"], "not-regular")
        self.assertEqual(second["confidence"], "yes")

    def test_names_with_control_characters_are_escaped_in_the_text(self):
        name = self.put("letter.sam", "esc\x1b[31mred\x07.sam")
        process = run("info", name)
        self.assertNotIn(b"\x1b", process.stdout)
        self.assertIn(b"esc\\033[31mred\\a.sam", process.stdout)
        self.assertEqual(json.loads(run("info", "--json", name).stdout)["file"], os.fsdecode(name))


class RunWide(Archive):
    @unittest.skipUnless(ROOT, "the read-only folder is tried as another user")
    def test_an_output_folder_that_cannot_be_written_is_said_once(self):
        os.makedirs(self.out)
        os.chmod(self.out, 0o555)
        os.chmod(self.folder, 0o777)
        process = self.convert_archive(nobody=True)
        self.assertExit(process, 7)
        lines = stderr_lines(process)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("the output folder cannot be written", lines[0])
        self.assertEqual(report_lines(self.report)[-1]["record"], "end")

    def test_a_program_a_format_needs_is_missing_is_said_once(self):
        process = run("convert", "-r", self.tree, "-o", self.out, "--to", "pdf",
                      env={"PATH": self.path("no-programs")})
        self.assertExit(process, 8)
        lines = stderr_lines(process)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("libreoffice-writer-nogui", lines[0])


class ReportWhole(Archive):
    def test_a_report_that_cannot_be_written_whole_keeps_no_partial_line(self):
        letters = self.path("letters")
        for i in range(40):
            os.makedirs(letters, exist_ok=True)
            shutil.copyfile(self.doc("report.sam"), os.path.join(letters, "l%02d.sam" % i))

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (6000, 6000))

        report = self.path("small", "report.jsonl")
        os.makedirs(os.path.dirname(report))
        process = subprocess.run([TOOL, "convert", "-r", letters, "-o", self.out, "-j", "1",
                                  "--report", report], preexec_fn=limit, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(process.returncode, 7, process.stderr)
        self.assertIn("cannot write", process.stderr.decode())
        with open(report, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\n"))
        for line in data.splitlines():
            json.loads(line)

    def test_an_appended_report_first_loses_a_partial_line(self):
        self.assertExit(run("convert", self.doc("letter.sam"), "-o", self.path("l.txt"),
                            "--report", self.report), 0)
        with open(self.report, "ab") as f:
            f.write(b'{"schema":1,"record":"file","pa')
        self.assertExit(run("convert", self.doc("letter.sam"), "-o", self.path("l.txt"),
                            "--report", self.report, "--skip-existing"), 0)
        lines = report_lines(self.report)
        repaired = [rec for rec in lines if rec["record"] == "report"]
        self.assertEqual(len(repaired), 1)
        self.assertIn("31 bytes", repaired[0]["message"])


class Salvage(Archive):
    """--salvage reads what a broken document still holds; without it nothing changes."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(os.environ["SAMNA_EXAMPLES"], "long.sam"), "rb") as f:
            self.long = f.read()
        self.cut = self.path("cut.sam")
        with open(self.cut, "wb") as f:
            f.write(self.long[:100000])

    def test_strict_and_salvage_do_not_go_together(self):
        process = run("convert", "--strict", "--salvage", self.cut)
        self.assertExit(process, 2)
        self.assertIn("--strict and --salvage", process.stderr.decode())

    def test_a_cut_document_is_refused_plainly_and_salvaged_on_request(self):
        self.assertExit(run("convert", self.cut), 5)
        process = run("convert", "--salvage", self.cut, "--to", "html", "-o", self.path("cut.html"),
                      "--report", self.report)
        self.assertExit(process, 0)
        line = file_lines(self.report)[0]
        self.assertEqual(line["status"], "warnings")
        self.assertTrue(line["salvaged"])
        self.assertTrue(any(w["kind"] == "salvage" for w in line["warnings"]))
        self.assertGreater(line["characters"], 50000)
        html = read(self.path("cut.html")).decode()
        self.assertIn('<span class="samna-gap"></span>', html)
        for w in line["warnings"]:
            if w["file_offset"] is not None:
                self.assertLess(w["file_offset"], 100000, w)

    def test_a_walk_converts_a_document_whose_first_block_is_gone(self):
        zeroed = bytearray(self.long)
        zeroed[:512] = bytes(512)
        os.makedirs(self.path("walk"))
        with open(self.path("walk", "headless.sam"), "wb") as f:
            f.write(zeroed)
        plain = run("convert", "-r", self.path("walk"), "-o", self.out, "--report", self.report)
        self.assertExit(plain, 0)
        self.assertEqual(file_lines(self.report)[0]["reason"], "not-samna")
        salvaged = run("convert", "--salvage", "-r", self.path("walk"), "-o", self.out, "--report", self.report)
        self.assertExit(salvaged, 0)
        line = file_lines(self.report)[0]
        self.assertEqual((line["status"], line["salvaged"]), ("warnings", True))
        self.assertGreater(os.path.getsize(os.path.join(self.out, "headless.txt")), 100000)

    def test_info_says_what_the_repaired_view_holds(self):
        text = run("info", "--salvage", self.cut).stdout.decode()
        self.assertRegex(text, r"\nsalvage +\d+ kept, \d+ dropped, \d+ carved")
        info = json.loads(run("info", "--json", "--salvage", self.cut).stdout)
        self.assertGreater(info["salvage"]["carved"], 0)
        self.assertEqual(info["size"], 100000)
        self.assertTrue(info["repairs"])
        self.assertIsNone(json.loads(run("info", "--json", self.cut).stdout)["salvage"])

    def test_a_sound_document_reads_as_it_is(self):
        letter = self.doc("report.sam")
        self.assertEqual(run("convert", "--salvage", letter, "--to", "html").stdout,
                         run("convert", letter, "--to", "html").stdout)
        run("convert", "--salvage", letter, "-o", self.path("r.txt"), "--report", self.report)
        self.assertFalse(file_lines(self.report)[0]["salvaged"])


class Cancel(Archive):
    """A signal cancels a long conversion in any format: the tool ends with 130 and leaves no
    output and no temporary file (how soon is measured, not asserted: bench/memory/run's
    documents take seconds to convert whole)."""

    def test_a_signal_during_a_long_office_conversion_ends_it(self):
        make = os.path.join(os.path.dirname(MAKE_DOCUMENTS), "..", "..", "bench", "samna_make_documents")
        big = self.path("toggles.sam")
        if os.path.exists(make):
            subprocess.run([make, "toggles", big, "800"], check=True)
        else:
            shutil.copyfile(self.doc("relisted.sam"), big)
        for to in ("docx", "odt", "html"):
            with self.subTest(to=to):
                out = self.path("big." + to)
                process = subprocess.Popen([TOOL, "convert", big, "--to", to, "--max-stream", "none", "-o", out,
                                            "--report", self.report], stderr=subprocess.PIPE)
                time.sleep(0.4)
                process.send_signal(signal.SIGINT)
                _, stderr = process.communicate(timeout=60)
                self.assertIn(process.returncode, (0, 130), stderr)
                if process.returncode == 130:
                    self.assertFalse(os.path.exists(out))
                    end = report_lines(self.report)[-1]
                    self.assertTrue(end["interrupted"])
                self.assertEqual([n for n in os.listdir(self.folder) if n.startswith(".samna-")], [])


class ReadmeExample(unittest.TestCase):
    """The README's report example is what a real run writes."""

    def test_the_readme_shows_a_real_run(self):
        readme = os.environ["SAMNA_README"]
        examples = os.environ["SAMNA_EXAMPLES"]
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        block = re.search(r"<!-- report example: .*? -->\n```json\n(.*?)```", text, re.S).group(1)
        shown = [json.loads(line) for line in block.splitlines()]
        folder = tempfile.mkdtemp(prefix="samna-readme-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.mkdir(os.path.join(folder, "archive"))
        for name in ("letter.sam", "damaged.sam"):
            shutil.copyfile(os.path.join(examples, name), os.path.join(folder, "archive", name))
        with open(os.path.join(folder, "archive", "notes.txt"), "w") as f:
            f.write("not a document\n")
        run("convert", "-r", "archive", "-o", "converted", "--to", "html", "--report", "migration.jsonl",
            cwd=folder)
        real = report_lines(os.path.join(folder, "migration.jsonl"))
        by_path = {line["path"]: line for line in real if line["record"] == "file"}
        for line in shown:
            if line["record"] == "file":
                self.assertEqual(line, by_path[line["path"]])
            else:
                end = dict(real[-1])
                for key in ("finished", "elapsed_seconds"):
                    self.assertIn(key, end)
                    end[key] = line[key]
                self.assertEqual(line, end)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]], verbosity=2)
