# SPDX-License-Identifier: BSD-2-Clause
"""The samna package against the samna tool: every format, charset, info, message and report
line the same, paragraphs with their formatting, the library search order, and threads.

Run with the package installed (pip or cmake --install), from any folder but python/:

    SAMNA_TEST_TOOL=<prefix>/bin/samna SAMNA_TEST_EXAMPLES=<folder of .sam files> \\
      python -m unittest discover -s python/tests -v

SAMNA_TEST_LIBRARY_FOLDER, when set, is the folder the core must have been loaded from;
SAMNA_TEST_SYSTEM_LIBRARY_FOLDER a folder that holds the libraries for the system loader."""

import json
import os
import shutil
import subprocess
import sys
import threading
import unittest

import samna
from support import EXAMPLES, Scratch, example, examples, tool, wait_for
from support import require_tool as setUpModule  # noqa: F401 - unittest calls it

TEXT_FORMATS = {"text", "markdown", "html", "rtf", "events", "fodt"}
# Formats the tool makes through another program (soffice): slow, and checked on one document.
SLOW_FORMATS = {"pdf"}


class Formats(unittest.TestCase):
    """convert() gives what `samna convert --to F` gives, for every format the core has."""

    def test_formats_come_from_the_core(self):
        names = samna.formats()
        self.assertEqual(names[:5], ["text", "markdown", "html", "rtf", "events"])
        self.assertEqual(len(names), len(set(names)))
        for name in names:
            self.assertTrue(samna.extension(name))

    def test_every_format_of_every_example_is_the_tools(self):
        for to in samna.formats():
            documents = [example("letter.sam")] if to in SLOW_FORMATS else examples()
            for path in documents:
                with self.subTest(format=to, document=os.path.basename(path)):
                    done = tool("convert", "--to", to, path)
                    if done.returncode != 0:
                        # A format whose program is missing fails alike, with the tool's message.
                        with self.assertRaises(samna.SamnaError) as caught:
                            samna.convert(path, to=to)
                        self.assertIn(("samna: " + str(caught.exception)).encode(), done.stderr)
                        continue
                    out = samna.convert(path, to=to)
                    if samna.is_binary(to):
                        self.assertIsInstance(out, bytes)
                        if to in SLOW_FORMATS:
                            # Made by another program, which does not make the same bytes twice.
                            self.assertEqual(out[:5], done.stdout[:5])
                        else:
                            self.assertEqual(out, done.stdout)
                    else:
                        self.assertIsInstance(out, str)
                        self.assertEqual(out.encode("utf-8"), done.stdout)

    def test_text_formats_are_str_and_the_others_bytes(self):
        for to in samna.formats():
            with self.subTest(format=to):
                self.assertEqual(samna.is_binary(to), to not in TEXT_FORMATS)

    def test_options_are_the_tools(self):
        path = example("report.sam")
        cases = [
            (dict(to="text", width=30), ["--to", "text", "--width", "30"]),
            (dict(to="events", offsets=True), ["--to", "events", "--offsets"]),
            (dict(to="html"), ["--to", "html"]),
        ]
        for kwargs, args in cases:
            with self.subTest(options=args):
                self.assertEqual(samna.convert(path, **kwargs).encode(), tool("convert", *args, path).stdout)

    def test_html_title(self):
        html = samna.convert(example("letter.sam"), to="html", title="A <title>")
        self.assertIn("A &lt;title&gt;", html)

    def test_unknown_format(self):
        with self.assertRaises(samna.ArgumentError) as caught:
            samna.convert(example("letter.sam"), to="nonsense")
        self.assertIn("text", str(caught.exception))

    def test_path_types_and_file_descriptors(self):
        path = example("letter.sam")
        expected = samna.convert(path)
        self.assertEqual(samna.convert(os.fsencode(path)), expected)
        import pathlib
        self.assertEqual(samna.convert(pathlib.Path(path)), expected)
        with open(path, "rb") as f, samna.Converter() as converter:
            self.assertEqual(converter.convert(f.fileno(), name="letter.sam"), expected)


class Charsets(unittest.TestCase):
    def test_charsets_are_the_tools(self):
        path = example("every-code.sam")
        for charset in ("CP437", "CP850", "ISO-8859-1", "CP1252"):
            with self.subTest(charset=charset):
                done = tool("convert", "--charset", charset, path)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(samna.convert(path, charset=charset).encode(), done.stdout)

    def test_charsets_differ(self):
        path = example("every-code.sam")
        self.assertNotEqual(samna.convert(path, charset="CP437"), samna.convert(path, charset="ISO-8859-1"))

    def test_unknown_charset(self):
        for charset in ("UTF-8", "no-such-charset"):
            with self.subTest(charset=charset):
                with self.assertRaises(samna.CharsetError) as caught:
                    samna.convert(example("letter.sam"), charset=charset)
                done = tool("convert", "--charset", charset, example("letter.sam"))
                self.assertEqual(done.stderr.decode(), f"samna: {caught.exception}\n")


class Info(Scratch):
    def test_info_is_the_tools_json(self):
        foreign = self.write("x.sam", b"not a document\n")
        for path in examples() + [foreign]:
            with self.subTest(document=os.path.basename(path)):
                done = tool("info", "--json", path)
                self.assertEqual(samna.info(path), json.loads(done.stdout))

    def test_info_text_is_the_tools(self):
        for path in examples():
            with self.subTest(document=os.path.basename(path)):
                self.assertEqual(samna.info(path, text=True).encode(), tool("info", path).stdout)

    def test_mime_and_confidence(self):
        self.assertEqual(samna.info(example("letter.sam"))["mime"], "application/x-samna")
        self.assertEqual(samna.info(example("damaged.sam"))["confidence"], "probably")
        self.assertIsNone(samna.info(self.write("zero.bin", bytes(2048)))["mime"])


class Paragraphs(unittest.TestCase):
    def test_paragraphs_rebuild_the_text(self):
        for name in ("letter.sam", "long.sam"):
            with self.subTest(document=name):
                with samna.open(example(name)) as document:
                    paragraphs = list(document)
                text = "".join(p.text + "\n" for p in paragraphs)
                self.assertEqual(text, samna.convert(example(name)))
                self.assertEqual([p.index for p in paragraphs], list(range(len(paragraphs))))
                self.assertEqual(document.result["paragraphs"], len(paragraphs))

    def test_every_example_reads_to_its_end(self):
        for path in examples():
            with self.subTest(document=os.path.basename(path)):
                with samna.open(path) as document:
                    paragraphs = document.paragraphs()
                self.assertTrue(paragraphs)
                self.assertEqual(document.result["status"], 0)
                self.assertEqual(document.result["paragraphs"],
                                 samna.conversion(path).paragraphs)

    def test_formatting(self):
        with samna.open(example("report.sam")) as document:
            paragraphs = document.paragraphs()
        runs = [run for p in paragraphs for run in p.runs]
        attrs = samna.Attr.NONE
        for run in runs:
            attrs |= run.attrs
        for flag in (samna.Attr.BOLD, samna.Attr.ITALIC, samna.Attr.UNDERLINE, samna.Attr.SUPERSCRIPT,
                     samna.Attr.SUBSCRIPT):
            with self.subTest(attribute=flag.name):
                self.assertTrue(attrs & flag)
        kinds = {run.kind for run in runs}
        self.assertIn(samna.RunKind.TAB, kinds)
        self.assertEqual(paragraphs[0].runs[0], samna.Run(samna.RunKind.TEXT, samna.Attr.BOLD, "Quarterly report"))
        tabbed = [p for p in paragraphs if p.tabs]
        self.assertTrue(tabbed)
        self.assertEqual({t.kind for p in tabbed for t in p.tabs}, {samna.TabKind.LEFT, samna.TabKind.DECIMAL})
        self.assertTrue(any(p.left_indent != p.first_indent for p in paragraphs))
        self.assertTrue(all(p.end == samna.End.BREAK for p in paragraphs))

    def test_a_damaged_document_ends_damaged(self):
        with samna.open(example("damaged.sam")) as document:
            paragraphs = document.paragraphs()
        self.assertIn(paragraphs[-1].end, (samna.End.DAMAGED, samna.End.DOCUMENT))
        self.assertTrue(any(w.kind == "damage" for w in document.result["warnings"]))

    def test_closing_early_ends_the_read(self):
        before = threading.active_count()
        for queue_size in (1, 4):
            with self.subTest(queue_size=queue_size):
                with samna.open(example("long.sam"), queue_size=queue_size) as document:
                    first = next(document)
                    self.assertEqual(first.index, 0)
                self.assertFalse(document._reader.thread.is_alive())
                with self.assertRaises(StopIteration):
                    next(document)
        self.assertEqual(threading.active_count(), before)

    def test_the_queue_bounds_what_is_read_ahead(self):
        expected = samna.conversion(example("long.sam")).paragraphs
        with samna.open(example("long.sam"), queue_size=2) as document:
            count = 0
            for paragraph in document:
                # The worker fills the queue to its bound and waits there.
                wait_for(lambda: document.queued == 2 or document._reader.end is not None, "a full queue")
                self.assertLessEqual(document.queued, 2)
                self.assertEqual(paragraph.index, count)
                count += 1
        self.assertEqual(count, expected)

    def test_a_missing_file_raises_when_read(self):
        with samna.open(os.path.join(EXAMPLES, "missing.sam")) as document:
            with self.assertRaises(samna.InputError):
                list(document)


class Errors(Scratch):
    def test_hierarchy(self):
        classes = [samna.LibraryNotFoundError, samna.ArgumentError, samna.CharsetError,
                   samna.FilterMissingError, samna.FilterMisfitError, samna.InputError,
                   samna.NotSamnaError, samna.DamagedError, samna.OutputError,
                   samna.OutOfMemoryError, samna.StoppedError, samna.ExternalProgramError, samna.CancelledError]
        for cls in classes:
            with self.subTest(cls=cls.__name__):
                self.assertTrue(issubclass(cls, samna.SamnaError))
        statuses = [cls.status for cls in classes[1:]]
        self.assertEqual(statuses, list(range(1, 13)))

    def test_messages_are_the_tools(self):
        missing = os.path.join(self.folder, "missing.sam")
        folder = self.folder
        # The tool adds hints of its own to some messages (a folder: use -r); these it prints as
        # the core gives them.
        cases = [
            ("a missing file", samna.InputError, lambda: samna.convert(missing), ["convert", missing]),
            ("a missing filter", samna.FilterMissingError,
             lambda: samna.convert(example("letter.sam"), filter=os.path.join(folder, "libnone.so")),
             ["convert", "--filter", os.path.join(folder, "libnone.so"), example("letter.sam")]),
            ("a library that is no filter", samna.FilterMisfitError,
             lambda: samna.convert(example("letter.sam"), filter=samna.library_path()),
             ["convert", "--filter", samna.library_path(), example("letter.sam")]),
        ]
        for what, cls, call, args in cases:
            with self.subTest(case=what):
                with self.assertRaises(cls) as caught:
                    call()
                done = tool(*args)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(done.stderr.decode(), f"samna: {caught.exception}\n")

    def test_strict_refuses_as_the_tool(self):
        damaged = example("damaged.sam")
        self.assertIsInstance(samna.convert(damaged), str)
        with self.assertRaises(samna.DamagedError):
            samna.convert(damaged, strict=True)
        self.assertEqual(tool("convert", "--strict", damaged).returncode, 6)

    def test_a_file_that_is_no_document_is_refused_as_the_tool_refuses_it(self):
        pdf = self.write("scan.pdf", b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n" * 40)
        for path in (self.write("x.sam", b"not a document\n"), pdf, self.write("empty.sam", b"")):
            with self.subTest(document=os.path.basename(path)):
                with self.assertRaises(samna.NotSamnaError) as caught:
                    samna.convert(path)
                done = tool("convert", path)
                self.assertEqual(done.returncode, 5)
                # The same words, but for the hint, which names the keyword.
                self.assertEqual(str(caught.exception).replace("accept_any=True", "--accept-any"),
                                 done.stderr.decode().removeprefix("samna: ").rstrip("\n"))
                with open(path, "rb") as f, samna.Converter() as converter:
                    with self.assertRaises(samna.NotSamnaError):
                        converter.convert(f.fileno(), name="named.sam")
                accepted = samna.convert(path, accept_any=True)
                self.assertEqual(accepted.encode(), tool("convert", "--accept-any", path).stdout)
                with self.assertRaises(samna.NotSamnaError):
                    samna.convert(path, accept_any=True, strict=True)
                self.assertEqual(tool("convert", "--accept-any", "--strict", path).returncode, 5)
                self.assertEqual(samna.screen(path), "no")

    def test_a_converter_closes(self):
        with samna.Converter() as converter:
            self.assertEqual(converter.identity["filter_id"], 1011)
        self.assertTrue(converter.closed)
        converter.close()
        for call in (lambda: converter.convert(example("letter.sam")), lambda: converter.open(example("letter.sam")),
                     lambda: converter.identity):
            with self.assertRaises(samna.ArgumentError):
                call()


class Threads(unittest.TestCase):
    def test_module_functions_from_many_threads(self):
        expected = {p: samna.convert(p, to="html") for p in examples()}
        failures = []

        def work():
            try:
                for _ in range(5):
                    for path, html in expected.items():
                        if samna.convert(path, to="html") != html:
                            failures.append(path)
                        with samna.open(path) as document:
                            document.paragraphs()
            except Exception as error:  # reported below
                failures.append(repr(error))

        threads = [threading.Thread(target=work) for _ in range(6)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])


class LibrarySearch(Scratch):
    """Where the core is loaded from, in each case run in a fresh interpreter."""

    def python(self, code, env=None, cwd=None, path=None):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("SAMNA_CONVERT_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
        environment.update(env or {})
        # The folder this suite's samna came from, unless another is given.
        environment["PYTHONPATH"] = path if path is not None else os.path.dirname(os.path.dirname(samna.__file__))
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                              env=environment, cwd=cwd or self.folder)

    LOADED = "import samna; print(samna.library_path())"
    FAILS = ("import samna\ntry:\n  samna.formats()\nexcept samna.LibraryNotFoundError as e:\n"
             "  print('not found:', e)\n")

    def test_the_installed_package_finds_its_library(self):
        expected = os.environ.get("SAMNA_TEST_LIBRARY_FOLDER")
        if not expected:
            self.skipTest("SAMNA_TEST_LIBRARY_FOLDER is not set")
        done = self.python(self.LOADED)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.path.dirname(done.stdout.strip()), os.path.realpath(expected))

    def bare_package(self):
        """A copy of the package without an installed library beside it, in a folder of its own."""
        folder = os.path.join(self.folder, "bare")
        package = os.path.join(folder, "samna")
        shutil.copytree(os.path.dirname(samna.__file__), package,
                        ignore=shutil.ignore_patterns("_lib", "_installed.py", "__pycache__"))
        return folder

    def test_the_environment_variable_comes_first(self):
        library = samna.library_path()
        copy = os.path.join(self.folder, "copy", "libsamna-convert.so.0")
        os.makedirs(os.path.dirname(copy))
        shutil.copyfile(library, copy)
        done = self.python(self.LOADED, env={"SAMNA_CONVERT_LIBRARY": copy})
        self.assertEqual(done.stdout.strip(), os.path.realpath(copy), done.stderr)

    def test_the_environment_variable_is_final(self):
        cases = [("a relative path", "libsamna-convert.so.0", "absolute path"),
                 ("a missing file", os.path.join(self.folder, "none.so"), "no such file")]
        for what, value, message in cases:
            with self.subTest(case=what):
                done = self.python(self.FAILS, env={"SAMNA_CONVERT_LIBRARY": value})
                self.assertIn("not found:", done.stdout, done.stderr)
                self.assertIn(message, done.stdout)

    def test_never_from_the_current_folder(self):
        # A library of that name in the current folder is not loaded, nor one beside a script.
        work = os.path.join(self.folder, "work")
        os.makedirs(work)
        shutil.copyfile(samna.library_path(), os.path.join(work, "libsamna-convert.so.0"))
        code = self.FAILS + "else:\n  print('loaded:', samna.library_path())\n"
        done = self.python(code, cwd=work, path=self.bare_package())
        self.assertRegex(done.stdout, "^(not found|loaded):", done.stderr)
        # Not found, unless the system's loader has a library of its own (one installed for all).
        self.assertNotIn(work, done.stdout.split("not found:")[0])

    def test_the_system_loader_comes_last(self):
        folder = os.environ.get("SAMNA_TEST_SYSTEM_LIBRARY_FOLDER")
        if not folder:
            self.skipTest("SAMNA_TEST_SYSTEM_LIBRARY_FOLDER is not set")
        done = self.python(self.LOADED, env={"LD_LIBRARY_PATH": folder}, path=self.bare_package())
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.path.dirname(done.stdout.strip()), os.path.realpath(folder))

    def test_version_is_the_cores(self):
        self.assertEqual(samna.__version__, samna.core_version())


if __name__ == "__main__":
    unittest.main()
