# SPDX-License-Identifier: BSD-2-Clause
"""The Debian packages of debian/: what the source says about them, the built packages, and the
packages installed on this machine and purged again.

usage: package_test.py GROUP, with GROUP one of
  Source     debian/ against the rest of the tree: build dependencies, version, exported names;
  Built      the packages in $SAMNA_DEBS: their relations, contents and lintian's verdict;
  Installed  the packages in $SAMNA_DEBS installed with apt-get and used as a user would, then
             purged (as root; it changes the system's packages)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
DEBIAN = os.path.join(ROOT, "debian")
EXAMPLES = os.path.join(ROOT, "examples")
PROGRAMS = os.path.join(ROOT, "tests/install/programs")

LIBRARIES = {
    # package: (shared object name, export map)
    "libsamna0": ("libsamna.so.0", "src/exports.map"),
    "libsamna-convert0": ("libsamna-convert.so.0", "convert/api/exports.map"),
}
PACKAGES = ("libsamna0", "libsamna-convert0", "libsamna-dev", "samna", "python3-samna")
MIME = "application/x-samna"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, **kwargs)


def checked(test, command, **kwargs):
    done = run(command, **kwargs)
    test.assertEqual(done.returncode, 0, f"{command}: {done.stderr.decode(errors='replace')}")
    return done


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


# ---- What the source says ----------------------------------------------------------------------

def setup_lists():
    """tools/setup's package lists: {"build": [...], "test": [...]}."""
    text = re.sub(r"#.*", "", read("tools/setup"))
    lists = {}
    for name, body in re.findall(r"^(\w+)_packages=\((.*?)\)", text, re.M | re.S):
        lists[name] = body.split()
    return lists


def control_paragraphs():
    """debian/control as a list of {field: value} paragraphs, comments dropped."""
    lines = [line for line in read("debian/control").splitlines() if not line.startswith("#")]
    paragraphs, current, field = [], {}, None
    for line in lines + [""]:
        if not line.strip():
            if current:
                paragraphs.append(current)
            current, field = {}, None
        elif line[0].isspace():
            current[field] += "\n" + line.strip()
        else:
            field, _, value = line.partition(":")
            current[field] = value.strip()
    return paragraphs


def relations(field):
    """A relation field as (package, version constraint, profile restriction) triples; the
    substitution variables of debian/control are left out."""
    found = []
    for item in field.split(","):
        item = item.strip()
        if not item or item.startswith("${"):
            continue
        match = re.fullmatch(r"([a-z0-9][a-z0-9+.-]+)(?::\w+)?\s*(\([^)]*\))?\s*(\[[^]]*\])?\s*(<[^>]*>)?", item)
        if match is None:
            raise ValueError(f"cannot read the relation {item!r}")
        found.append((match.group(1), match.group(2) or "", match.group(4) or ""))
    return found


def export_names(map_path):
    """The global names of a linker version script."""
    text = re.sub(r"#.*", "", read(map_path))
    return sorted(re.findall(r"([A-Za-z_]\w*)\s*;", text.split("global:")[1].split("local:")[0]))


def symbols_file(package):
    """debian/PACKAGE.symbols: (its first line's object name, the names it lists)."""
    soname, names = None, []
    for line in read(f"debian/{package}.symbols").splitlines():
        if line.startswith((" ", "\t")):
            names.append(line.split()[0].split("@")[0])
        elif line and not line.startswith(("#", "*", "|")):
            soname = line.split()[0]
    return soname, sorted(names)


def header_functions():
    """The functions include/samna/convert.h declares."""
    return sorted(set(re.findall(r"SAMNA_CONVERT_API\s[^;(]*?\b(samna_\w+)\s*\(", read("include/samna/convert.h"))))


def project_version():
    return re.search(r"project\(samna VERSION (\S+)", read("CMakeLists.txt")).group(1)


def changelog_version():
    done = subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(DEBIAN, "changelog"), "-S", "Version"],
                          capture_output=True, text=True, check=True)
    return done.stdout.strip()


class Source(unittest.TestCase):
    # Build dependencies that only the packaging needs, not `tools/setup build`: they are in the
    # test list. debhelper-compat is debhelper's.
    PACKAGING = {"debhelper", "dh-python", "python3"}
    ALIASES = {"debhelper-compat": "debhelper"}
    # What build-essential brings, which a package may not name without a version.
    BUILD_ESSENTIAL = {"g++", "gcc", "make", "libc6-dev", "dpkg-dev"}

    def build_depends(self):
        source = control_paragraphs()[0]
        return [(self.ALIASES.get(name, name), version, profile)
                for name, version, profile in relations(source["Build-Depends"])]

    def test_build_dependencies_agree_with_tools_setup(self):
        lists = setup_lists()
        build, test = set(lists["build"]), set(lists["test"])
        always = {name for name, _, profile in self.build_depends() if not profile}
        for name, _, profile in self.build_depends():
            with self.subTest(package=name):
                if profile:
                    self.assertEqual(profile, "<!nocheck>")
                    self.assertIn(name, test, "a test-only build dependency is in the test list")
                    self.assertNotIn(name, build, "a package of the build list is needed by every build")
                elif name not in build:
                    self.assertIn(name, self.PACKAGING & test, "a build dependency is in the build list")
        for name in build - self.BUILD_ESSENTIAL:
            with self.subTest(package=name):
                self.assertIn(name, always, "every package of the build list is a build dependency")
        for name in ("build-essential", "debhelper", "dh-python", "lintian"):
            with self.subTest(package=name):
                self.assertIn(name, test, "what building and checking the packages needs is in the test list")

    def test_changelog_is_at_the_projects_version(self):
        # The changelog's top entry and CMakeLists.txt are the two places of the version.
        self.assertEqual(changelog_version(), project_version())

    def test_symbols_files_list_what_the_libraries_export(self):
        for package, (soname, map_path) in LIBRARIES.items():
            with self.subTest(package=package):
                listed_soname, listed = symbols_file(package)
                self.assertEqual(listed_soname, soname)
                self.assertEqual(listed, export_names(map_path))
        self.assertEqual(symbols_file("libsamna-convert0")[1], header_functions(),
                         "the core's symbols file lists every function of include/samna/convert.h")

    def test_the_two_loads_the_linker_cannot_see_are_dependencies(self):
        # dlopen (the core loads the filter) and ctypes (Python loads the core) are invisible to
        # dpkg-shlibdeps, so debian/control names them.
        depends = {p["Package"]: [name for name, _, _ in relations(p.get("Depends", ""))]
                   for p in control_paragraphs()[1:]}
        self.assertEqual(sorted(depends), sorted(PACKAGES))
        self.assertIn("libsamna0", depends["libsamna-convert0"])
        self.assertIn("libsamna-convert0", depends["python3-samna"])


# ---- The built packages ------------------------------------------------------------------------

def debs():
    folder = os.environ.get("SAMNA_DEBS")
    if not folder:
        sys.exit("SAMNA_DEBS is not set: the folder of the built packages")
    found = {}
    for package in PACKAGES:
        paths = glob.glob(os.path.join(folder, f"{package}_*.deb"))
        if len(paths) != 1:
            sys.exit(f"{folder}: {len(paths)} packages {package}_*.deb, not one")
        found[package] = paths[0]
    return found


def deb_field(path, field):
    return subprocess.run(["dpkg-deb", "-f", path, field], capture_output=True, text=True,
                          check=True).stdout.strip()


def deb_files(path):
    """The paths a package installs, files and links, without folders."""
    listing = subprocess.run(["dpkg-deb", "-c", path], capture_output=True, text=True, check=True).stdout
    files = []
    for line in listing.splitlines():
        mode, name = line.split()[0], line.split(None, 5)[5].split(" -> ")[0]
        if not mode.startswith("d"):
            files.append(name[2:] if name.startswith("./") else name.lstrip("/"))
    return files


def satisfied(version, constraint):
    """Whether `version` meets a relation's "(op version)"."""
    if not constraint:
        return True
    op, wanted = constraint.strip("()").split()
    return subprocess.run(["dpkg", "--compare-versions", version, op, wanted]).returncode == 0


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                          check=True).stdout.strip()


class Built(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.debs = debs()
        cls.versions = {p: deb_field(path, "Version") for p, path in cls.debs.items()}

    def depends(self, package):
        return relations(deb_field(self.debs[package], "Depends"))

    def assert_depends_on(self, package, needed, exact):
        found = [(name, constraint) for name, constraint, _ in self.depends(package) if name == needed]
        self.assertTrue(found, f"{package} does not depend on {needed}")
        for _, constraint in found:
            self.assertTrue(satisfied(self.versions[needed], constraint), constraint)
        if exact:
            self.assertIn((needed, f"(= {self.versions[needed]})"), found)

    def test_the_core_depends_on_the_very_filter_it_loads(self):
        self.assert_depends_on("libsamna-convert0", "libsamna0", exact=True)

    def test_the_python_package_depends_on_the_core(self):
        self.assert_depends_on("python3-samna", "libsamna-convert0", exact=False)
        self.assertEqual(deb_field(self.debs["python3-samna"], "Architecture"), "all")

    def test_the_tool_depends_on_the_core_through_its_symbols(self):
        self.assert_depends_on("samna", "libsamna-convert0", exact=False)

    def test_packages_hold_their_files(self):
        triplet = multiarch()
        wanted = {
            "libsamna0": [f"usr/lib/{triplet}/libsamna.so.0"],
            "libsamna-convert0": [f"usr/lib/{triplet}/libsamna-convert.so.0"],
            "libsamna-dev": ["usr/include/samna/samna.h", "usr/include/samna/convert.h",
                             f"usr/lib/{triplet}/libsamna.so", f"usr/lib/{triplet}/libsamna-convert.so",
                             f"usr/lib/{triplet}/pkgconfig/samna.pc", f"usr/lib/{triplet}/pkgconfig/samna-convert.pc",
                             f"usr/lib/{triplet}/cmake/samna/samnaConfig.cmake"],
            "samna": ["usr/bin/samna", "usr/share/man/man1/samna.1.gz", "usr/share/samna/samna.magic",
                      "usr/share/mime/packages/samna.xml"],
            "python3-samna": ["usr/lib/python3/dist-packages/samna/__init__.py",
                              "usr/lib/python3/dist-packages/samna/_library.py"],
        }
        for package, paths in wanted.items():
            files = deb_files(self.debs[package])
            for path in paths:
                with self.subTest(package=package, path=path):
                    self.assertIn(path, files)
        # The Python package finds the core through the loader: no path written at install.
        self.assertFalse([f for f in deb_files(self.debs["python3-samna"]) if f.endswith("_installed.py")])

    def test_nothing_carries_a_library_search_path(self):
        with tempfile.TemporaryDirectory() as folder:
            for package in ("libsamna0", "libsamna-convert0", "samna"):
                subprocess.run(["dpkg-deb", "-x", self.debs[package], folder], check=True)
            for path in ("usr/bin/samna", *glob.glob(os.path.join(folder, "usr/lib/*/lib*.so.0.*"))):
                path = os.path.join(folder, path)
                with self.subTest(file=os.path.basename(path)):
                    dynamic = checked(self, ["readelf", "-d", path]).stdout.decode()
                    self.assertNotRegex(dynamic, r"\((RPATH|RUNPATH)\)")

    def test_symbols_control_files_are_the_exports(self):
        for package, (_, map_path) in LIBRARIES.items():
            with tempfile.TemporaryDirectory() as folder:
                subprocess.run(["dpkg-deb", "-e", self.debs[package], folder], check=True)
                with open(os.path.join(folder, "symbols"), encoding="utf-8") as f:
                    names = sorted(line.split()[0].split("@")[0] for line in f if line.startswith(" "))
                with self.subTest(package=package):
                    self.assertEqual(names, export_names(map_path))

    def test_lintian_reports_no_error_and_no_unexplained_warning(self):
        if shutil.which("lintian") is None:
            self.fail("lintian is missing (tools/setup test installs it)")
        done = run(["lintian", "--no-tag-display-limit", *self.debs.values()], text=True)
        tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [], "every warning that stays is overridden in debian/*.lintian-overrides")
        self.assertEqual(done.returncode, 0, done.stderr)


# ---- Installed ---------------------------------------------------------------------------------

class Installed(unittest.TestCase):
    """apt-get install of the packages, a user's first steps with each, apt-get purge."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            sys.exit("the installed packages are tested as root (apt-get install and purge)")
        cls.debs = debs()
        cls.files = {f for path in cls.debs.values() for f in deb_files(path)}
        cls.scratch = tempfile.mkdtemp(prefix="samna-package-")
        # A user's environment: nothing that points at a build, a folder that holds no samna.
        cls.env = {k: v for k, v in os.environ.items()
                   if not k.startswith("SAMNA_") and k not in ("LD_LIBRARY_PATH", "LD_PRELOAD", "PYTHONPATH",
                                                               "PKG_CONFIG_PATH", "PKG_CONFIG_LIBDIR")}
        cls.env["DEBIAN_FRONTEND"] = "noninteractive"
        try:
            cls.apt(["install", "-y", "-q", "--no-install-recommends", *cls.debs.values()])
        except AssertionError:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)
        cls.apt(["purge", "-y", "-q", *PACKAGES])

    @classmethod
    def apt(cls, arguments):
        done = subprocess.run(["apt-get", *arguments], capture_output=True, text=True, env=cls.env)
        if done.returncode != 0:
            raise AssertionError(f"apt-get {' '.join(arguments)}: {done.stdout}{done.stderr}")

    def user(self, command, **kwargs):
        return checked(self, command, cwd=self.scratch, env=self.env, **kwargs)

    def expected(self, name):
        with open(os.path.join(EXAMPLES, "expected", name), "rb") as f:
            return f.read()

    def test_samna_converts_an_example(self):
        letter = os.path.join(EXAMPLES, "letter.sam")
        self.assertEqual(self.user(["samna", "convert", letter]).stdout, self.expected("letter.txt"))
        out = os.path.join(self.scratch, "letter.html")
        self.user(["samna", "convert", letter, "-o", out, "--to", "html"])
        with open(out, "rb") as f:
            self.assertEqual(f.read(), self.expected("letter.html"))

    def test_version_names_the_installed_filter(self):
        out = self.user(["samna", "--version"]).stdout.decode()
        self.assertRegex(out, rf"(?m)^filter /usr/lib/{re.escape(multiarch())}/libsamna\.so\.0[.0-9]* \(id ")

    def test_python_converts_through_the_system_loader(self):
        letter = os.path.join(EXAMPLES, "letter.sam")
        script = ("import sys, samna; sys.stdout.write(samna.convert(sys.argv[1]));"
                  "sys.stderr.write(samna.library_path() + '\\n' + samna.__file__)")
        done = self.user(["/usr/bin/python3", "-c", script, letter])
        self.assertEqual(done.stdout, self.expected("letter.txt"))
        library, module = done.stderr.decode().splitlines()
        self.assertRegex(library, rf"^/usr/lib/{re.escape(multiarch())}/libsamna-convert\.so\.0")
        self.assertTrue(module.startswith("/usr/lib/python3/dist-packages/samna/"), module)

    def test_c_programs_build_with_pkg_config(self):
        letter = os.path.join(EXAMPLES, "letter.sam")
        for source, package in (("host.c", "samna"), ("convert.c", "samna-convert")):
            with self.subTest(package=package):
                flags = self.user(["pkg-config", "--cflags", "--libs", package]).stdout.decode().split()
                program = os.path.join(self.scratch, source[:-2])
                self.user(["cc", "-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic-errors", "-o", program,
                           os.path.join(PROGRAMS, source), *flags])
                out = self.user([program, letter]).stdout
                if package == "samna":
                    self.assertRegex(out.splitlines()[-1].decode(), r"^paragraphs [1-9]\d* characters [1-9]\d*$")
                    self.assertEqual(b"\n".join(out.split(b"\n")[:-2]) + b"\n", self.expected("letter.txt"))
                else:
                    self.assertEqual(out, self.expected("letter.txt"))

    def test_file_names_an_example_with_the_installed_magic(self):
        magic = "/usr/share/samna/samna.magic:/usr/share/misc/magic"
        letter = os.path.join(EXAMPLES, "letter.sam")
        self.assertEqual(self.user(["file", "-b", "--mime-type", "-m", magic, letter]).stdout.decode().strip(), MIME)
        description = self.user(["file", "-b", "-m", magic, letter]).stdout
        self.assertTrue(description.startswith(b"Samna word-processor document"), description)

    def test_the_mime_database_knows_the_type(self):
        # shared-mime-info's trigger has rebuilt the database with our package in it.
        if shutil.which("update-mime-database") is None:
            self.skipTest("shared-mime-info is not installed")
        self.assertTrue(os.path.exists("/usr/share/mime/application/x-samna.xml"))
        if shutil.which("gio") is not None:
            copy = os.path.join(self.scratch, "letter.bin")
            shutil.copy(os.path.join(EXAMPLES, "letter.sam"), copy)
            out = self.user(["gio", "info", "-a", "standard::content-type", copy]).stdout.decode()
            self.assertIn(f"standard::content-type: {MIME}", out)


def purged_leftovers(files):
    """What is left of our files after apt-get purge: the packages' paths, their folders of their
    own, the Python package's compiled files and the MIME database's entry for our type."""
    ours = [f"/{f}" for f in files] + ["/usr/share/samna", "/usr/include/samna",
                                       "/usr/lib/python3/dist-packages/samna",
                                       "/usr/share/mime/application/x-samna.xml"]
    ours += glob.glob("/usr/lib/*/cmake/samna")
    left = [path for path in ours if os.path.lexists(path)]
    for package in PACKAGES:
        if run(["dpkg-query", "-W", "-f=${db:Status-Status}", package]).stdout not in (b"", b"not-installed"):
            left.append(f"package {package}")
    return left


GROUPS = {"Source": Source, "Built": Built, "Installed": Installed}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in GROUPS:
        sys.exit("usage: package_test.py " + "|".join(GROUPS))
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(GROUPS[sys.argv[1]])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    if sys.argv[1] == "Installed":
        left = purged_leftovers(Installed.files) if hasattr(Installed, "files") else []
        if left:
            print("left after apt-get purge:\n  " + "\n  ".join(left))
            ok = False
    sys.exit(0 if ok else 1)
