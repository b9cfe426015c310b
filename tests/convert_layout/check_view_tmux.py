#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""samna view in a real terminal: tmux runs it, capture-pane -e reads the screen back.

Run with a group's name (a class below), or with none for all of them. The environment names
the built programs: SAMNA_TOOL, SAMNA_LAYOUT_DOCUMENTS, SAMNA_EXAMPLES (the examples folder).
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = os.environ.get("SAMNA_TOOL", "samna")
MAKE_DOCUMENTS = os.environ.get("SAMNA_LAYOUT_DOCUMENTS", "convert_layout_documents")
EXAMPLES = os.environ.get("SAMNA_EXAMPLES", "examples")

SKIP = 77
# What each SGR parameter the screen may show does to the attributes in force.
SGR_ON = {"1": "bold", "2": "dim", "3": "italic", "4": "underline"}
SGR_OFF = {"22": ("bold", "dim"), "23": ("italic",), "24": ("underline",)}
SGR_IGNORED = {"39", "49"}  # default colours, which tmux writes after a reset
DONE = "VIEW-EXIT="


def screen_cells(captured):
    """The screen as rows of (character, attributes), from capture-pane -e output."""
    rows, attrs = [], frozenset()
    for line in captured.split("\n"):
        row, at = [], 0
        while at < len(line):
            escape = re.match(r"\x1b\[([0-9;]*)m", line[at:])
            if escape:
                attrs = apply_sgr(attrs, escape.group(1))
                at += escape.end()
                continue
            row.append((line[at], attrs))
            at += 1
        rows.append(row)
    return rows


def apply_sgr(attrs, parameters):
    attrs = set(attrs)
    for p in parameters.split(";") if parameters else ["0"]:
        if p in ("0", ""):
            attrs.clear()
        elif p in SGR_ON:
            attrs.add(SGR_ON[p])
        elif p in SGR_OFF:
            attrs.difference_update(SGR_OFF[p])
        elif p not in SGR_IGNORED:
            attrs.add("sgr " + p)  # anything else: a colour no document may set
    return frozenset(attrs)


def row_text(row):
    return "".join(c for c, _ in row).rstrip()


def attributes_of(rows, text):
    """The attributes of the first place `text` shows on the screen, one set per character."""
    for row in rows:
        found = row_text(row).find(text)
        if found >= 0:
            return [attrs for _, attrs in row[found:found + len(text)]]
    raise AssertionError(f"{text!r} is not on the screen")


class Terminal:
    """A tmux server of its own with one window per command."""

    def __init__(self, width=80, height=30):
        self.socket = f"samna-view-{os.getpid()}-{id(self)}"
        self.width, self.height = width, height
        self.windows = 0
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "view", "-x", str(width), "-y", str(height),
                  "sleep 600")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=True, timeout=30).stdout.decode("utf-8", "replace")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL, timeout=30)

    def run(self, command, env=None, unset=("PAGER", "LESS", "NO_COLOR")):
        """Starts `command` (a shell line) in a new window, TERM=xterm-256color unless `env`
        says otherwise; returns the window's name."""
        self.windows += 1
        name = f"w{self.windows}"
        settings = {"TERM": "xterm-256color", **(env or {})}
        line = (" ".join(f"-u {shlex.quote(u)}" for u in unset) + " " +
                " ".join(shlex.quote(f"{k}={v}") for k, v in settings.items()))
        shell = f"env {line} sh -c {shlex.quote(command)}; echo {DONE}$?; sleep 600"
        self.tmux("new-window", "-d", "-n", name, "-t", "view", shell)
        return name

    def capture(self, window, escapes=True, history=False):
        args = ["capture-pane", "-p", "-t", f"view:{window}"]
        if escapes:
            args.append("-e")
        if history:
            args += ["-S", "-"]
        return self.tmux(*args)

    def wait_for(self, window, text, seconds=20, history=False):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            screen = self.capture(window, escapes=False, history=history)
            if text in screen:
                return screen
            time.sleep(0.1)
        raise AssertionError(f"{text!r} did not show within {seconds} s:\n{screen}")

    def keys(self, window, *keys):
        self.tmux("send-keys", "-t", f"view:{window}", *keys)


def view(document, *options):
    return " ".join(shlex.quote(a) for a in (TOOL, "view", *options, document))


def example(name):
    return os.path.join(EXAMPLES, name + ".sam")


class TerminalCase(unittest.TestCase):
    width = 80

    @classmethod
    def setUpClass(cls):
        if shutil.which("tmux") is None:
            raise unittest.SkipTest("no tmux")
        cls.folder = tempfile.mkdtemp()
        subprocess.run([MAKE_DOCUMENTS, cls.folder], check=True)
        cls.terminal = Terminal(width=cls.width)

    @classmethod
    def tearDownClass(cls):
        cls.terminal.close()
        shutil.rmtree(cls.folder)

    def document(self, name):
        return os.path.join(self.folder, name + ".sam")

    def finished(self, window, history=False):
        """The screen once the command has ended, with its exit code checked."""
        screen = self.terminal.wait_for(window, DONE, history=history)
        self.assertIn(DONE + "0", screen)
        return screen_cells(self.terminal.capture(window, history=history))

    def plain(self, document, *options):
        """What samna view writes into a pipe: the laid-out text, no escapes."""
        out = subprocess.run([TOOL, "view", *options, document], stdout=subprocess.PIPE, check=True, timeout=60)
        return out.stdout.decode()


class Attributes(TerminalCase):
    def test_attributes_show_where_the_document_has_them(self):
        rows = self.finished(self.terminal.run(view(example("report"))))
        bold, italic, underline, dim = {"bold"}, {"italic"}, {"underline"}, {"dim"}
        expected = {
            "Quarterly report": bold,
            "bold": bold,
            "italic": italic,
            "underlined": underline,
            "all three at once": {"bold", "italic", "underline"},
            "Every attribute:": set(),
            "Written in pairs": set(),
        }
        for text, attrs in expected.items():
            self.assertEqual(attributes_of(rows, text), [attrs] * len(text), text)
        self.assertEqual(attributes_of(rows, "H2O"), [set(), dim, set()])
        self.assertEqual(attributes_of(rows, "mc2,"), [set(), set(), dim, set()])

    def test_the_screen_shows_the_laid_out_text(self):
        rows = self.finished(self.terminal.run(view(example("report"))))
        lines = [row_text(r) for r in rows]
        expected = [line for line in self.plain(example("report")).split("\n") if line]
        start = lines.index(expected[0])
        self.assertEqual(lines[start:start + len(expected)], expected)


class Colour(TerminalCase):
    def attributes_seen(self, rows):
        return {a for row in rows for _, attrs in row for a in attrs}

    def test_no_color_and_the_color_option(self):
        cases = [
            ({}, [], {"bold", "italic", "underline", "dim"}),
            ({"NO_COLOR": "1"}, [], set()),
            ({"NO_COLOR": ""}, [], {"bold", "italic", "underline", "dim"}),
            ({}, ["--color=never"], set()),
            ({"NO_COLOR": "1"}, ["--color=always"], {"bold", "italic", "underline", "dim"}),
            ({"TERM": "dumb"}, [], set()),
            ({"TERM": "dumb"}, ["--color=always"], {"bold", "italic", "underline", "dim"}),
        ]
        for env, options, seen in cases:
            with self.subTest(env=env, options=options):
                # No pager: less stops to warn about a dumb terminal.
                window = self.terminal.run(view(example("report"), *options), env={"PAGER": "cat", **env})
                rows = self.finished(window)
                self.assertEqual(self.attributes_seen(rows), seen)

    def test_a_pipe_gets_plain_text(self):
        rows = self.finished(self.terminal.run(view(example("report")) + " | cat"))
        self.assertEqual(self.attributes_seen(rows), set())
        self.assertIn("Quarterly report", "\n".join(row_text(r) for r in rows))


class Controls(TerminalCase):
    def test_no_control_character_of_a_document_reaches_the_screen(self):
        # The document holds ESC [31m (red) and, in ISO-8859-1, CSI 2J (clear the screen).
        for charset in ("ISO-8859-1", "CP437"):
            with self.subTest(charset=charset):
                window = self.terminal.run(view(self.document("controls"), "--charset", charset, "--color=always"))
                rows = self.finished(window)
                text = "\n".join(row_text(r) for r in rows)
                self.assertIn("Controls:", text)
                self.assertIn("[31mred?[0m", text)
                self.assertIn("2J end", text)
                self.assertEqual({a for row in rows for _, attrs in row for a in attrs}, set())
                raw = self.terminal.capture(window, escapes=False)
                self.assertFalse([c for c in raw if ord(c) < 0x20 and c != "\n"], raw)

    def test_the_tool_writes_no_escape_but_its_own(self):
        out = subprocess.run([TOOL, "view", "--color=always", "--charset", "ISO-8859-1", self.document("controls")],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, timeout=60).stdout
        self.assertEqual(re.sub(rb"\x1b\[0(;[1-4])*m", b"", out).translate(None, b"\n"),
                         re.sub(rb"[\x00-\x1f\x7f]", b"", out.translate(None, b"\n")))


class Paging(TerminalCase):
    def test_less_pages_and_q_leaves(self):
        window = self.terminal.run(view(example("long")))
        screen = self.terminal.wait_for(window, "Paragraph 1.")
        time.sleep(0.5)
        self.assertNotIn(DONE, self.terminal.capture(window, escapes=False), "less should wait for a key")
        self.terminal.keys(window, "q")
        self.assertIn(DONE + "0", self.terminal.wait_for(window, DONE, seconds=10))
        self.assertNotIn("Paragraph 600.", screen)

    def test_a_short_document_leaves_less_at_once(self):
        # LESS=FRX when LESS is unset: one screen needs no key.
        self.finished(self.terminal.run(view(example("letter"))))

    def test_pager_runs_through_the_shell(self):
        rows = self.finished(self.terminal.run(view(example("report")), env={"PAGER": "sed s/Quarterly/Paged/"}))
        self.assertEqual(attributes_of(rows, "Paged report"), [{"bold"}] * len("Paged report"))

    def test_no_pager_writes_directly(self):
        for pager in ("cat", ""):
            with self.subTest(pager=pager):
                window = self.terminal.run(view(example("long")), env={"PAGER": pager})
                screen = self.terminal.wait_for(window, DONE)
                self.assertIn(DONE + "0", screen)
                self.assertIn("Paragraph 600.", screen)

    def test_no_less_writes_directly(self):
        window = self.terminal.run("PATH=/nonexistent " + view(example("long")))
        self.assertIn("Paragraph 600.", self.terminal.wait_for(window, DONE + "0"))

    def test_damaged_document_shows_its_text_then_the_warnings(self):
        rows = self.finished(self.terminal.run(view(example("damaged")), env={"PAGER": "cat"}), history=True)
        lines = [row_text(r) for r in rows]
        last_text = max(i for i, line in enumerate(lines) if "Line 59" in line)
        warnings = [i for i, line in enumerate(lines) if line.startswith("samna: ") and "warning:" in line]
        self.assertTrue(warnings)
        self.assertEqual(lines[warnings[0] - 1], "")
        self.assertGreater(warnings[0], last_text)

    def test_errors_start_no_pager(self):
        window = self.terminal.run(view("/nonexistent.sam"))
        screen = self.terminal.wait_for(window, DONE)
        self.assertIn("samna: /nonexistent.sam: cannot open", screen)
        self.assertIn(DONE + "4", screen)


class Width(TerminalCase):
    width = 50

    def test_a_narrow_terminal_lays_out_at_its_width(self):
        rows = self.finished(self.terminal.run(view(self.document("prose")), env={"PAGER": "cat"}), history=True)
        lines = [row_text(r) for r in rows]
        expected = [line for line in self.plain(self.document("prose"), "--width", "50").split("\n") if line]
        start = lines.index(expected[0])
        self.assertEqual([line for line in lines[start:] if line][:len(expected)], expected)
        self.assertTrue(all(len(line) <= 50 for line in expected))


if __name__ == "__main__":
    if shutil.which("tmux") is None:
        print("skipped: no tmux")
        sys.exit(SKIP)
    groups = sys.argv[1:]
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for group in groups or ["Attributes", "Colour", "Controls", "Paging", "Width"]:
        suite.addTests(loader.loadTestsFromTestCase(globals()[group]))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
