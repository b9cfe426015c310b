# SPDX-License-Identifier: BSD-2-Clause
"""samna as installed by cmake --install, used from outside the build tree.

usage: install_test.py GROUP, with GROUP one of Layout, Tool, PkgConfig, FindPackage. ctest
gives the staged prefix (SAMNA_PREFIX), the build and source folders, the sample writer and the
compilers; every program here runs with an environment that points nowhere but the prefix."""

import json
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import staged  # noqa: E402

PREFIX = staged.prefix()
SOURCE = staged.setting("SAMNA_SOURCE")
BUILD = staged.setting("SAMNA_BUILD")
VERSION = staged.setting("SAMNA_VERSION")
PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "programs")
LIBDIR = staged.setting("SAMNA_LIBDIR")
LIB = os.path.join(PREFIX, LIBDIR)
SITEDIR = staged.setting("SAMNA_PYTHON_SITEDIR")

# Documents whose text has one line per paragraph and no special character: the host's output
# is then the tool's text output, byte for byte.
PLAIN_TEXT = ("letter.sam", "long.sam")


def run(command, **kwargs):
    kwargs.setdefault("env", staged.clean_environment())
    return subprocess.run(command, capture_output=True, **kwargs)


def checked(test, command, **kwargs):
    done = run(command, **kwargs)
    test.assertEqual(done.returncode, 0, f"{command}: {done.stderr.decode(errors='replace')}")
    return done


def dynamic_section(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return {m.group(1): m.group(2) for m in re.finditer(r"\((\w+)\)\s+.*?\[(.*)\]", out)}


class Layout(unittest.TestCase):
    """Every file in its place under the prefix, and none of them pointing back into the build."""

    FILES = [
        ("{lib}/libsamna.so.{v}", "file"),
        ("{lib}/libsamna.so.0", "link"),
        ("{lib}/libsamna.so", "link"),
        ("{lib}/libsamna-convert.so.{v}", "file"),
        ("{lib}/libsamna-convert.so.0", "link"),
        ("{lib}/libsamna-convert.so", "link"),
        ("include/samna/samna.h", "file"),
        ("include/samna/convert.h", "file"),
        ("bin/samna", "program"),
        ("share/man/man1/samna.1", "file"),
        ("share/samna/samna.magic", "file"),
        ("share/mime/packages/samna.xml", "file"),
        ("{lib}/pkgconfig/samna.pc", "file"),
        ("{lib}/pkgconfig/samna-convert.pc", "file"),
        ("{lib}/cmake/samna/samnaConfig.cmake", "file"),
        ("{lib}/cmake/samna/samnaConfigVersion.cmake", "file"),
        ("{lib}/cmake/samna/samnaTargets.cmake", "file"),
        ("{site}/samna/__init__.py", "file"),
        ("{site}/samna/_installed.py", "file"),
    ]

    def test_every_file_is_installed(self):
        for relative, kind in self.FILES:
            path = os.path.join(PREFIX, relative.format(v=VERSION, lib=LIBDIR, site=SITEDIR))
            with self.subTest(path=relative):
                self.assertTrue(os.path.exists(path), "missing")
                if kind == "link":
                    self.assertTrue(os.path.islink(path), "not a symbolic link")
                    self.assertFalse(os.path.isabs(os.readlink(path)), "an absolute link")
                if kind == "program":
                    self.assertTrue(os.access(path, os.X_OK), "not executable")

    def test_headers_are_the_sources(self):
        for name in ("samna.h", "convert.h"):
            with open(os.path.join(PREFIX, "include/samna", name), "rb") as a, \
                    open(os.path.join(SOURCE, "include/samna", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_libraries_carry_soname_and_version(self):
        for name, soname in (("libsamna", "libsamna.so.0"), ("libsamna-convert", "libsamna-convert.so.0")):
            with self.subTest(library=name):
                path = os.path.join(LIB, f"{name}.so.{VERSION}")
                section = dynamic_section(path)
                self.assertEqual(section.get("SONAME"), soname)
                self.assertNotIn("RPATH", section)
                self.assertEqual(os.readlink(os.path.join(LIB, soname)), f"{name}.so.{VERSION}")

    def test_tool_finds_the_core_relative_to_itself(self):
        section = dynamic_section(os.path.join(PREFIX, "bin/samna"))
        self.assertEqual(section.get("RUNPATH"), "$ORIGIN/../lib")
        self.assertIn("libsamna-convert.so.0", subprocess.run(
            ["readelf", "-d", os.path.join(PREFIX, "bin/samna")], capture_output=True, text=True).stdout)

    def test_no_text_file_names_the_build_or_the_prefix(self):
        # The files that are read as text: a path baked into them would break a moved tree.
        for folder, _, names in os.walk(PREFIX):
            for name in names:
                if not name.endswith((".pc", ".cmake", ".py", ".xml", ".magic")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with self.subTest(path=os.path.relpath(path, PREFIX)):
                    self.assertNotIn(BUILD, text)
                    self.assertNotIn(SOURCE + "/", text)
                    self.assertNotIn(PREFIX, text)


class Tool(unittest.TestCase):
    """The installed tool: its core and filter come from the prefix, also after a move."""

    def version_of(self, prefix):
        out = checked(self, [os.path.join(prefix, "bin/samna"), "--version"]).stdout.decode()
        match = re.search(r"^filter (\S+)", out, re.M)
        self.assertIsNotNone(match, out)
        return match.group(1)

    def test_version_names_the_filter_under_the_prefix(self):
        self.assertEqual(self.version_of(PREFIX), os.path.join(os.path.realpath(LIB), f"libsamna.so.{VERSION}"))

    def test_a_moved_tree_finds_its_own_filter(self):
        with staged.Scratch() as scratch:
            moved = os.path.join(scratch, "elsewhere")
            shutil.copytree(PREFIX, moved, symlinks=True)
            filter_path = self.version_of(moved)
            self.assertTrue(filter_path.startswith(os.path.realpath(moved) + "/"), filter_path)

    def test_installed_tool_converts_as_the_built_one(self):
        with staged.Scratch() as scratch:
            for document in staged.make_examples(scratch):
                with self.subTest(document=os.path.basename(document)):
                    installed = run([os.path.join(PREFIX, "bin/samna"), "convert", document])
                    built = run([os.path.join(BUILD, "convert/cli/samna"), "convert", document],
                                env=staged.clean_environment(SAMNA_FILTER=os.path.join(BUILD, "src/libsamna.so.0")))
                    self.assertEqual(installed.returncode, built.returncode)
                    self.assertEqual(installed.stdout, built.stdout)

    def test_man_page_is_the_tools(self):
        page = os.path.join(PREFIX, "share/man/man1/samna.1")
        with open(page, encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines() if not line.startswith('.\\"')]
        self.assertTrue(lines[0].startswith(".TH SAMNA 1"), lines[0])


class Programs:
    """The two out-of-tree programs, once built: run on every sample document."""

    def built(self, folder):
        raise NotImplementedError

    def test_programs_read_every_example(self):
        tool = os.path.join(PREFIX, "bin/samna")
        filter_path = os.path.join(os.path.realpath(LIB), f"libsamna.so.{VERSION}")
        with staged.Scratch() as scratch:
            host, converter = self.built(os.path.join(scratch, "build"))
            for document in staged.make_examples(os.path.join(scratch, "examples")):
                name = os.path.basename(document)
                with self.subTest(document=name):
                    text = checked(self, [tool, "convert", document]).stdout
                    hosted = checked(self, [host, document]).stdout
                    lines = hosted.split(b"\n")
                    self.assertRegex(lines[-2].decode(), r"^paragraphs [1-9]\d* characters [1-9]\d*$")
                    if name in PLAIN_TEXT:
                        self.assertEqual(b"\n".join(lines[:-2]) + b"\n", text)
                    converted = run([converter, document])
                    self.assertEqual(converted.returncode, 0, converted.stderr)
                    self.assertIn(f"filter {filter_path}\n".encode(), converted.stderr)
                    self.assertEqual(converted.stdout, text)


class PkgConfig(Programs, unittest.TestCase):
    """Built with cc and the flags pkg-config gives for the installed .pc files."""

    def flags(self, package, *what):
        env = staged.clean_environment(PKG_CONFIG_LIBDIR=os.path.join(LIB, "pkgconfig"))
        out = checked(self, ["pkg-config", *what, package], env=env).stdout.decode().split()
        return out

    def test_pc_files_describe_the_prefix(self):
        for package in ("samna", "samna-convert"):
            with self.subTest(package=package):
                self.assertEqual(self.flags(package, "--modversion"), [VERSION])
                libdir = self.flags(package, "--variable=libdir")[0]
                includedir = self.flags(package, "--variable=includedir")[0]
                self.assertEqual(os.path.realpath(libdir), os.path.realpath(LIB))
                self.assertEqual(os.path.realpath(includedir), os.path.realpath(os.path.join(PREFIX, "include")))
        self.assertEqual(os.path.realpath(self.flags("samna-convert", "--variable=filter")[0]),
                         os.path.realpath(os.path.join(LIB, f"libsamna.so.{VERSION}")))

    def built(self, folder):
        os.makedirs(folder)
        cc = staged.setting("SAMNA_C_COMPILER")
        programs = []
        for source, package in (("host.c", "samna"), ("convert.c", "samna-convert")):
            out = os.path.join(folder, source[:-2])
            libdir = self.flags(package, "--variable=libdir")[0]
            checked(self, [cc, "-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic-errors",
                           "-o", out, os.path.join(PROGRAMS, source),
                           *self.flags(package, "--cflags", "--libs"), f"-Wl,-rpath,{libdir}"])
            programs.append(out)
        return programs


class FindPackage(Programs, unittest.TestCase):
    """Built by CMake with find_package(samna) and the imported targets samna::samna, samna::convert."""

    def built(self, folder):
        cmake = staged.setting("SAMNA_CMAKE")
        configure = [cmake, "-S", PROGRAMS, "-B", folder, f"-DCMAKE_PREFIX_PATH={PREFIX}",
                     f"-DCMAKE_C_COMPILER={staged.setting('SAMNA_C_COMPILER')}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        checked(self, configure)
        checked(self, [cmake, "--build", folder])
        # Compiled against the installed headers only.
        with open(os.path.join(folder, "compile_commands.json"), encoding="utf-8") as f:
            commands = [entry["command"] for entry in json.load(f)]
        for command in commands:
            self.assertIn(os.path.join(PREFIX, "include"), command)
            self.assertNotIn(os.path.join(SOURCE, "include"), command)
        return [os.path.join(folder, "samna_host"), os.path.join(folder, "samna_convert_text")]

    def test_version_is_checked(self):
        with staged.Scratch() as scratch:
            with open(os.path.join(scratch, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                f.write("cmake_minimum_required(VERSION 3.20)\nproject(p LANGUAGES NONE)\n"
                        "find_package(samna 99 REQUIRED)\n")
            configure = [staged.setting("SAMNA_CMAKE"), "-S", scratch, "-B", os.path.join(scratch, "b"),
                         f"-DCMAKE_PREFIX_PATH={PREFIX}"]
            # A machine may have Ninja and no make, which CMake's default generator needs.
            if shutil.which("ninja"):
                configure += ["-G", "Ninja"]
            done = run(configure)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn(b"requested version", done.stderr + done.stdout)


GROUPS = {"Layout": (Layout, ["readelf"]), "Tool": (Tool, []),
          "PkgConfig": (PkgConfig, ["pkg-config"]), "FindPackage": (FindPackage, [])}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in GROUPS:
        sys.exit("usage: install_test.py " + "|".join(GROUPS))
    group, programs = GROUPS[sys.argv[1]]
    staged.require(*programs)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(group)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
