#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""The LibreOffice extension samna.oxt, built and in the office.

usage: office_test.py GROUP (through ctest, which sets the environment)

Groups:
  Package     the .oxt's parts: manifest, description, type and filter, component, logger, the
              bundled package and its stripped libraries
  Layout      the install component office: the extension unpacked without the bundled package,
              pointing at the package the component python installs
  Convert     soffice --convert-to on every example, through the extension laid out as a bundled
              one: the text is the tool's, so are the PDF's words, and the office's HTML keeps the
              character attributes
  Detection   by content: a document under another name opens; a text file, a document of
              another kind and a file with the signature alone, each named .sam, are left to the
              office's own filters
  Failures    a document the core refuses, a missing filter, a missing core and a filter that does
              not fit: the load fails, the reason on standard error and in the log
  Uno         documents loaded as the GUI loads them: our filter chosen, the ODT's indents
  Unopkg      unopkg add into a private profile as an unprivileged user, then a document opened
  Installed   the extension as the install component lays it out opens a document with the
              installed package and core

The office's groups exit with 77 (skipped) without soffice, unopkg or python3-uno, unless
SAMNA_REQUIRE_CONSUMERS=1.
"""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile
from html.parser import HTMLParser

import office_support as support

FILTER_NAME = "Samna Document"
SIGNATURE = b"\x1a\x53"
NS = {
    "manifest": "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0",
    "legacy_manifest": "http://openoffice.org/2001/manifest",
    "d": "http://openoffice.org/extensions/description/2006",
    "l": "http://libreoffice.org/extensions/description/2011",
    "xlink": "http://www.w3.org/1999/xlink",
    "oor": "http://openoffice.org/2001/registry",
    "components": "http://openoffice.org/2010/uno-components",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}
# The character attributes the tool's HTML and the office's HTML export both write as elements.
ATTRIBUTE_ELEMENTS = ("b", "i", "u", "sup", "sub")
# The office's lengths are in 1/100 mm; it rounds the ODT's points to them.
HUNDREDTHS_MM = {"pt": 2540 / 72, "in": 2540, "cm": 1000, "mm": 100}
INDENT_TOLERANCE = 1


def names_of_component():
    """The names samna_office/__init__.py gives the type, filter, services and logger."""
    names = {}
    path = os.path.join(support.setting("SAMNA_OFFICE_SOURCE"), "extension", "pythonpath", "samna_office",
                        "__init__.py")
    with open(path, encoding="utf-8") as f:
        exec(f.read(), names)
    return names


def oor(element, name):
    return element.get(f"{{{NS['oor']}}}{name}")


def node(root, *path):
    """The oor:node reached through the names given, in a configuration data file."""
    for name in path:
        root = next((n for n in root.findall("node") if oor(n, "name") == name), None)
        if root is None:
            raise AssertionError(f"no node {name}")
    return root


def prop(element, name):
    found = next((p for p in element.findall("prop") if oor(p, "name") == name), None)
    if found is None:
        return None
    value = found.find("value")
    return value.text if value is not None else ""


def elf_sections(path):
    done = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True, check=True)
    return set(re.findall(r"\]\s+(\.\S+)", done.stdout))


def elf_soname(path):
    done = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True)
    found = re.search(r"\(SONAME\)\s+Library soname: \[(.+)\]", done.stdout)
    return found.group(1) if found else None


class Package(unittest.TestCase):
    """What samna.oxt holds."""

    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(support.oxt())
        cls.entries = set(cls.zip.namelist())
        cls.names = names_of_component()

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()

    def xml(self, name):
        self.assertIn(name, self.entries)
        return ET.fromstring(self.zip.read(name))

    def test_every_xml_part_is_well_formed(self):
        for name in self.entries:
            if name.endswith((".xml", ".xcu", ".components")):
                with self.subTest(part=name):
                    ET.fromstring(self.zip.read(name))

    def test_manifest_registers_the_component_and_the_configuration(self):
        manifest = self.xml("META-INF/manifest.xml")
        entries = {e.get(f"{{{NS['legacy_manifest']}}}full-path"): e.get(f"{{{NS['legacy_manifest']}}}media-type")
                   for e in manifest}
        self.assertEqual(entries, {
            "samna.components": "application/vnd.sun.star.uno-components",
            "Types.xcu": "application/vnd.sun.star.configuration-data",
            "Filter.xcu": "application/vnd.sun.star.configuration-data",
            "Logging.xcu": "application/vnd.sun.star.configuration-data",
        })
        for path in entries:
            self.assertIn(path, self.entries)

    def test_description_names_version_platform_office_and_licence(self):
        d = self.xml("description.xml")
        ns = {"d": NS["d"], "l": NS["l"], "x": NS["xlink"]}
        self.assertEqual(d.find("d:identifier", ns).get("value"), "org.samna.office")
        self.assertEqual(d.find("d:version", ns).get("value"), support.setting("SAMNA_VERSION"))
        self.assertEqual(d.find("d:platform", ns).get("value"), "linux_x86_64")
        self.assertEqual(d.find("d:dependencies/l:LibreOffice-minimal-version", ns).get("value"), "7.4")
        self.assertEqual(d.find("d:publisher/d:name", ns).text, "the samna authors")
        self.assertTrue(d.find("d:display-name/d:name", ns).text)
        description = d.find("d:extension-description/d:src", ns).get(f"{{{NS['xlink']}}}href")
        self.assertTrue(self.zip.read(description).strip())
        licence = d.find("d:registration/d:simple-license/d:license-text", ns).get(f"{{{NS['xlink']}}}href")
        with open(os.path.join(support.setting("SAMNA_SOURCE"), "LICENSE"), "rb") as f:
            text = f.read()
        self.assertEqual(self.zip.read(licence), text)
        self.assertIn(b"BSD 2-Clause", text)

    def test_type_claims_sam_files_through_the_detection(self):
        t = node(self.xml("Types.xcu"), "Types", self.names["TYPE_NAME"])
        self.assertEqual(prop(t, "Extensions"), "sam")
        self.assertEqual(prop(t, "MediaType"), "application/x-samna")
        self.assertEqual(prop(t, "DetectService"), self.names["DETECTION_SERVICE"])
        self.assertEqual(prop(t, "PreferredFilter"), self.names["FILTER_NAME"])

    def test_filter_imports_through_the_xml_filter_adaptor(self):
        f = node(self.xml("Filter.xcu"), "Filters", self.names["FILTER_NAME"])
        self.assertEqual(prop(f, "Type"), self.names["TYPE_NAME"])
        self.assertEqual(prop(f, "FilterService"), "com.sun.star.comp.Writer.XmlFilterAdaptor")
        self.assertEqual(prop(f, "DocumentService"), "com.sun.star.text.TextDocument")
        self.assertEqual(prop(f, "Flags").split(), ["IMPORT", "ALIEN", "3RDPARTYFILTER"])
        user_data = prop(f, "UserData").split(",")
        self.assertEqual(user_data[0], self.names["IMPORT_SERVICE"])
        self.assertEqual(user_data[2], "com.sun.star.comp.Writer.XMLOasisImporter")
        self.assertEqual(user_data[3], "", "an import filter exports nothing")

    def test_component_declares_both_services_in_python(self):
        components = self.xml("samna.components")
        component = components.find("components:component", NS)
        self.assertEqual(component.get("loader"), "com.sun.star.loader.Python")
        self.assertIn(component.get("uri"), self.entries)
        declared = {i.get("name"): [s.get("name") for s in i.findall("components:service", NS)]
                    for i in component.findall("components:implementation", NS)}
        wanted = [self.names["DETECTION_SERVICE"], self.names["IMPORT_SERVICE"]]
        self.assertEqual(declared, {n: [n] for n in wanted})

    def test_logger_logs_warnings(self):
        logger = node(self.xml("Logging.xcu"), "Settings", self.names["LOGGER_NAME"])
        self.assertEqual(prop(logger, "LogLevel"), "900")

    def test_bundles_the_python_package_as_it_is(self):
        source = os.path.join(support.setting("SAMNA_SOURCE"), "python", "samna")
        modules = sorted(n for n in os.listdir(source) if n.endswith(".py") and n != "_installed.py")
        bundled = sorted(n[len("pythonpath/samna/"):] for n in self.entries
                         if re.fullmatch(r"pythonpath/samna/[^/]+\.py", n))
        self.assertEqual(bundled, modules)
        for name in modules:
            with open(os.path.join(source, name), "rb") as f:
                self.assertEqual(self.zip.read(f"pythonpath/samna/{name}"), f.read(), name)
        self.assertFalse([n for n in self.entries if "__pycache__" in n or n.endswith(".pyc")])

    def test_bundles_both_libraries_stripped_under_their_sonames(self):
        with tempfile.TemporaryDirectory() as work:
            for soname in ("libsamna-convert.so.0", "libsamna.so.0"):
                with self.subTest(library=soname):
                    path = self.zip.extract(f"pythonpath/samna/_lib/{soname}", work)
                    self.assertEqual(elf_soname(path), soname)
                    sections = elf_sections(path)
                    self.assertNotIn(".symtab", sections)
                    self.assertFalse([s for s in sections if s.startswith(".debug")])
                    with open(path, "rb") as f:
                        header = f.read(20)
                    self.assertEqual(int.from_bytes(header[18:20], "little"), 62, "not x86-64")


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


class Layout(unittest.TestCase):
    """cmake --install --component office (with runtime and python) into a fresh prefix."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = install_prefix()

    def test_extension_is_the_oxt_without_the_bundled_package(self):
        folder = os.path.join(self.prefix, support.setting("SAMNA_OFFICE_EXTENSION_DIR"))
        with zipfile.ZipFile(support.oxt()) as z:
            wanted = sorted(n for n in z.namelist() if not n.startswith("pythonpath/samna/"))
        wanted = sorted(wanted + ["pythonpath/samna_office/_installed.py"])
        self.assertEqual(files_under(folder), wanted)

    def test_component_finds_the_installed_package(self):
        folder = os.path.join(self.prefix, support.setting("SAMNA_OFFICE_EXTENSION_DIR"))
        found = {}
        with open(os.path.join(folder, "pythonpath/samna_office/_installed.py"), encoding="utf-8") as f:
            exec(f.read(), found)
        self.assertFalse(os.path.isabs(found["PACKAGE_FOLDER"]), "a moved tree keeps working")
        package = os.path.normpath(os.path.join(folder, found["PACKAGE_FOLDER"], "samna", "__init__.py"))
        self.assertEqual(package, os.path.join(self.prefix, support.setting("SAMNA_PYTHON_SITEDIR"),
                                               "samna", "__init__.py"))
        self.assertTrue(os.path.isfile(package))


_installed_prefix = None


def install_prefix():
    """A prefix with the components runtime, python and office installed, once per run."""
    global _installed_prefix
    if _installed_prefix is None:
        _installed_prefix = tempfile.mkdtemp(prefix="samna-office-prefix-")
        atexit.register(shutil.rmtree, _installed_prefix, True)
        for component in ("runtime", "python", "office"):
            subprocess.run([support.setting("SAMNA_CMAKE"), "--install", support.setting("SAMNA_BUILD"),
                            "--prefix", _installed_prefix, "--component", component],
                           check=True, capture_output=True)
    return _installed_prefix


# ---- In the office ----------------------------------------------------------------------------


class OfficeCase(unittest.TestCase):
    """A scratch folder with the extension unpacked as a bundled one."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="samna-office-")
        os.chmod(cls.work, 0o755)  # for the unprivileged user of Unopkg
        cls.extensions = support.unpack_extension(os.path.join(cls.work, "extensions"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def copy(self, source, name):
        return copy_into(self.work, source, name)

    def write(self, name, data):
        return write_into(self.work, name, data)

    def office(self, label, extensions=None):
        folder = os.path.join(self.work, label)
        os.makedirs(folder, exist_ok=True)
        return support.Office(folder, extensions or self.extensions)

    def assertNoTraceback(self, output):
        self.assertNotIn("Traceback", output)


def our_lines(stderr, path):
    """The lines the component wrote about path: "samna: PATH: ..."."""
    return [line for line in stderr.splitlines() if line.startswith(f"samna: {path}:")]


def copy_into(folder, source, name):
    target = os.path.join(folder, name)
    shutil.copyfile(source, target)
    return target


def write_into(folder, name, data):
    target = os.path.join(folder, name)
    with open(target, "wb") as f:
        f.write(data)
    return target


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class ElementTexts(HTMLParser):
    """The characters of an HTML document's body inside each of the attribute elements."""

    def __init__(self):
        super().__init__()
        self.open = []
        self.texts = {e: [] for e in ATTRIBUTE_ELEMENTS}
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
        if tag in ATTRIBUTE_ELEMENTS:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.open:
            del self.open[len(self.open) - 1 - self.open[::-1].index(tag)]

    def handle_data(self, data):
        if self.in_body:
            for tag in set(self.open):
                self.texts[tag].append(data)


def attribute_texts(html):
    parser = ElementTexts()
    parser.feed(html)
    return {tag: "".join("".join(parts).split()) for tag, parts in parser.texts.items()}


class Convert(OfficeCase):
    """Every example converted headless through the extension, as `soffice --convert-to` does."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.documents = [shutil.copy(p, cls.work) for p in support.examples()]
        cls.outputs = {}
        office = support.Office(os.path.join(cls.work, "office"), cls.extensions)
        for target, ext in (("txt:Text", "txt"), ("pdf", "pdf"), ("html:HTML (StarWriter)", "html")):
            outdir = os.path.join(cls.work, ext)
            cls.outputs[ext] = (outdir,) + office.convert(cls.documents, target, outdir)
        cls.log = office.log()

    def output(self, document, ext):
        path = os.path.join(self.outputs[ext][0], os.path.splitext(os.path.basename(document))[0] + "." + ext)
        # soffice exits 0 even when a document failed to load: its output is then missing.
        self.assertTrue(os.path.exists(path), f"{path} was not written:\n{self.outputs[ext][2]}")
        return path

    def test_text_is_the_tools(self):
        for document in self.documents:
            with self.subTest(document=os.path.basename(document)):
                expected, actual = support.tool_text(document), read(self.output(document, "txt"))
                self.assertTrue(support.same_text(expected, actual),
                                f"\nexpected: {support.normalise(expected)[:300]}\n"
                                f"actual:   {support.normalise(actual)[:300]}")

    def test_pdf_words_are_the_tools(self):
        for document in self.documents:
            with self.subTest(document=os.path.basename(document)):
                words = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", self.output(document, "pdf"), "-"],
                                       capture_output=True, check=True).stdout.decode("utf-8")
                self.assertTrue(support.same_words(support.tool_text(document), words),
                                f"\nexpected: {support.normalise(support.tool_text(document))[:300]}\n"
                                f"actual:   {support.normalise(words)[:300]}")

    def test_html_export_keeps_the_character_attributes(self):
        seen = set()
        for document in self.documents:
            with self.subTest(document=os.path.basename(document)):
                ours = attribute_texts(read(support.tool_output(document, "html", document + ".html")))
                theirs = attribute_texts(read(self.output(document, "html")))
                for tag in ATTRIBUTE_ELEMENTS:
                    self.assertEqual(theirs[tag], ours[tag], f"the text inside <{tag}>")
                    if ours[tag]:
                        seen.add(tag)
        self.assertEqual(seen, set(ATTRIBUTE_ELEMENTS), "the examples lack an attribute")

    def test_damaged_document_opens_with_its_warnings_reported(self):
        damaged = next(d for d in self.documents if os.path.basename(d) == "damaged.sam")
        for ext in ("txt", "pdf", "html"):
            stderr = self.outputs[ext][2]
            self.assertNoTraceback(stderr)
            lines = our_lines(stderr, damaged)
            self.assertTrue(lines and all(": warning: " in line for line in lines), stderr)
        self.assertIn(f"{damaged}: warning: ", self.log)
        others = [d for d in self.documents if d != damaged]
        self.assertFalse([line for d in others for line in our_lines(self.outputs["txt"][2], d)])


class Detection(OfficeCase):
    """The type by content: what is a document opens whatever its name; what is not is left to
    the office's own filters, and our import never sees it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        letter = support.example("letter.sam")
        cls.files = {
            "renamed": (copy_into(cls.work, letter, "letter-renamed.dat"), support.tool_text(letter)),
            "text": (write_into(cls.work, "notes.sam", b"Some notes\nin plain text.\n"), "Some notes\nin plain text."),
            "rtf": (write_into(cls.work, "formatted.sam", rb"{\rtf1\ansi {\b Bold} words of a rich text.}"),
                    "Bold words of a rich text."),
            "signature": (write_into(cls.work, "signature.sam", SIGNATURE + b"only the signature, then text"), None),
        }
        office = support.Office(os.path.join(cls.work, "office"), cls.extensions)
        cls.outdir = os.path.join(cls.work, "out")
        cls.stdout, cls.stderr = office.convert([p for p, _ in cls.files.values()], "txt:Text", cls.outdir)

    def text_of(self, path):
        out = os.path.join(self.outdir, os.path.splitext(os.path.basename(path))[0] + ".txt")
        self.assertTrue(os.path.exists(out), f"{path} did not load:\n{self.stderr}")
        return read(out)

    def test_document_under_another_name_opens(self):
        path, expected = self.files["renamed"]
        self.assertTrue(support.same_text(expected, self.text_of(path)))

    def test_other_files_named_sam_reach_the_offices_own_filters(self):
        for kind in ("text", "rtf"):
            with self.subTest(kind=kind):
                path, expected = self.files[kind]
                self.assertTrue(support.same_text(expected, self.text_of(path)), self.text_of(path))

    def test_signature_alone_is_declined(self):
        path, _ = self.files["signature"]
        self.assertIn("only the signature, then text", self.text_of(path))

    def test_import_never_sees_them(self):
        self.assertNoTraceback(self.stderr)
        self.assertFalse([line for line in self.stderr.splitlines() if line.startswith("samna:")], self.stderr)


class Failures(OfficeCase):
    """The load fails, and says why, on standard error and in the office's log."""

    def broken_extension(self, label, change):
        """The extension unpacked anew, with change(the folder of its libraries) applied."""
        extensions = support.unpack_extension(os.path.join(self.work, label, "extensions"))
        change(os.path.join(extensions, support.EXTENSION_FOLDER, "pythonpath", "samna", "_lib"))
        return extensions

    def assertLoadFails(self, office, path, message, *options):
        outdir = os.path.join(office.work, "out")
        stdout, stderr = office.convert([*options, path], "txt:Text", outdir)
        self.assertFalse(os.listdir(outdir), "an output was written")
        self.assertIn(support.LOAD_FAILED, stdout + stderr)
        self.assertNoTraceback(stderr)
        lines = our_lines(stderr, path)
        self.assertEqual(len(lines), 1, stderr)
        self.assertRegex(lines[0], message)
        self.assertIn(lines[0][len("samna: "):], office.log())

    def test_document_the_core_refuses(self):
        path = self.write("refused.sam", b"a text file, opened with the Samna filter\n")
        self.assertLoadFails(self.office("refused"), path, "not a Samna document", "--infilter=" + FILTER_NAME)

    def test_missing_filter_library(self):
        extensions = self.broken_extension("no-filter", lambda lib: os.remove(os.path.join(lib, "libsamna.so.0")))
        path = self.copy(support.example("letter.sam"), "no-filter.sam")
        self.assertLoadFails(self.office("no-filter", extensions), path,
                             r"cannot load the filter library: .*libsamna\.so\.0")

    def test_missing_core_library(self):
        probe = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True)
        if "libsamna-convert.so.0" in probe.stdout:
            self.skipTest("the system's loader finds an installed core")
        extensions = self.broken_extension("no-core",
                                           lambda lib: os.remove(os.path.join(lib, "libsamna-convert.so.0")))
        path = self.copy(support.example("letter.sam"), "no-core.sam")
        self.assertLoadFails(self.office("no-core", extensions), path, r"libsamna-convert\.so\.0")

    def test_filter_that_does_not_fit(self):
        def misfit(lib):
            shutil.copyfile(os.path.join(lib, "libsamna-convert.so.0"), os.path.join(lib, "libsamna.so.0"))
        extensions = self.broken_extension("misfit", misfit)
        path = self.copy(support.example("letter.sam"), "misfit.sam")
        self.assertLoadFails(self.office("misfit", extensions), path, r"libsamna\.so\.0")


def odt_indents(path):
    """The paragraphs' left, right and first-line indents in 1/100 mm, as the ODT states them."""
    with zipfile.ZipFile(path) as z:
        content = ET.fromstring(z.read("content.xml"))
    styles = {}
    for style in content.iter(f"{{{NS['style']}}}style"):
        properties = style.find("style:paragraph-properties", NS)
        get = (lambda name: properties.get(f"{{{NS['fo']}}}{name}")) if properties is not None else (lambda _: None)
        styles[style.get(f"{{{NS['style']}}}name")] = tuple(
            length(get(n)) for n in ("margin-left", "margin-right", "text-indent"))
    body = content.find("office:body/office:text", NS)
    return [styles.get(p.get(f"{{{NS['text']}}}style-name"), (0, 0, 0))
            for p in body.iter() if p.tag in (f"{{{NS['text']}}}p", f"{{{NS['text']}}}h")]


def length(value):
    if not value:
        return 0
    number, unit = re.fullmatch(r"(-?[0-9.]+)([a-z]+)", value).groups()
    return float(number) * HUNDREDTHS_MM[unit]


class Uno(OfficeCase):
    """Documents loaded through UNO with loadComponentFromURL, as the office's GUI opens them."""

    def test_examples_load_with_our_filter_and_the_odts_indents(self):
        with support.Uno(self.office("uno")) as office:
            for example in support.examples():
                with self.subTest(document=os.path.basename(example)):
                    path = self.copy(example, os.path.basename(example))
                    odt = support.tool_output(path, "odt", path + ".odt")
                    document = office.load(path)
                    try:
                        self.assertEqual(support.filter_name(document), FILTER_NAME)
                        loaded = support.paragraphs(document)
                        wanted = odt_indents(odt)
                        self.assertEqual(len(loaded), len(wanted))
                        for i, (got, want) in enumerate(zip(loaded, wanted)):
                            self.assertTrue(all(abs(g - w) <= INDENT_TOLERANCE for g, w in zip(got[1:], want)),
                                            f"paragraph {i}: {got[1:]} where the ODT has {want}")
                        if os.path.basename(example) == "damaged.sam":
                            text = "\n".join(p[0] for p in loaded)
                            self.assertTrue(support.same_text(support.tool_text(path), text))
                    finally:
                        document.close(True)
            stderr = office.stderr()
        self.assertNoTraceback(stderr)

    def test_document_given_as_a_stream_opens(self):
        with open(support.example("report.sam"), "rb") as f:
            data = f.read()
        with support.Uno(self.office("stream")) as office:
            document = office.load_stream(data)
            try:
                self.assertEqual(support.filter_name(document), FILTER_NAME)
                self.assertTrue(support.same_text(support.tool_text(support.example("report.sam")),
                                                  "\n".join(p[0] for p in support.paragraphs(document))))
            finally:
                document.close(True)

    def test_foreign_file_does_not_reach_our_import(self):
        path = self.write("foreign.sam", b"Plain words in a file named like a document.\n")
        with support.Uno(self.office("foreign")) as office:
            document = office.load(path)
            try:
                self.assertNotEqual(support.filter_name(document), FILTER_NAME)
                self.assertIn("Plain words", document.Text.getString())
            finally:
                document.close(True)
            self.assertFalse(our_lines(office.stderr(), path))

    def test_missing_library_fails_the_load(self):
        extensions = support.unpack_extension(os.path.join(self.work, "uno-broken", "extensions"))
        os.remove(os.path.join(extensions, support.EXTENSION_FOLDER, "pythonpath", "samna", "_lib", "libsamna.so.0"))
        path = self.copy(support.example("report.sam"), "uno-broken.sam")
        with support.Uno(self.office("uno-broken", extensions)) as office:
            asked = support.interaction_handler()
            self.assertIsNone(office.load(path, InteractionHandler=asked))
            self.assertGreaterEqual(asked.requests, 1, "the office reported no error to show")
            stderr = office.stderr()
        self.assertNoTraceback(stderr)
        self.assertRegex("\n".join(our_lines(stderr, path)), "cannot load the filter library")


class Unopkg(OfficeCase):
    """unopkg add into a private profile, by an unprivileged user (nobody, when run as root)."""

    def test_added_extension_opens_a_document(self):
        folder = os.path.join(self.work, "unopkg")
        os.makedirs(folder)
        package = shutil.copy(support.oxt(), folder)
        letter = shutil.copy(support.example("letter.sam"), folder)
        outdir = os.path.join(folder, "out")
        os.makedirs(outdir)
        user = []
        env = support.clean_environment(HOME=folder)
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                support.skip_or_fail("setpriv is missing, to run unopkg as nobody")
            for d, _, names in os.walk(folder):
                for p in [d] + [os.path.join(d, n) for n in names]:
                    os.chown(p, 65534, 65534)
            user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        office = support.Office(folder, extensions=None, env=env, user=user)
        office.run("unopkg", "add", "--suppress-license", f"-env:UserInstallation={support.file_url(office.profile)}",
                   package)
        listed = office.run("unopkg", "list", f"-env:UserInstallation={support.file_url(office.profile)}")
        self.assertIn("org.samna.office", listed.stdout.decode())
        _, stderr = office.convert([letter], "txt:Text", outdir)
        out = os.path.join(outdir, "letter.txt")
        self.assertTrue(os.path.exists(out), stderr)
        self.assertTrue(support.same_text(support.tool_text(letter), read(out)))


class Installed(OfficeCase):
    """The extension as the install component lays it out, with the installed package and core."""

    def test_installed_extension_opens_a_document(self):
        prefix = install_prefix()
        extensions = os.path.dirname(os.path.join(prefix, support.setting("SAMNA_OFFICE_EXTENSION_DIR")))
        self.assertFalse(os.path.exists(os.path.join(extensions, support.EXTENSION_FOLDER, "pythonpath", "samna")))
        path = self.copy(support.example("report.sam"), "installed.sam")
        office = self.office("installed", extensions)
        outdir = os.path.join(office.work, "out")
        _, stderr = office.convert([path], "txt:Text", outdir)
        out = os.path.join(outdir, "installed.txt")
        self.assertTrue(os.path.exists(out), stderr)
        self.assertTrue(support.same_text(support.tool_text(path), read(out)))


OFFICE_GROUPS = ("Convert", "Detection", "Failures", "Uno", "Unopkg", "Installed")

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in globals():
        sys.exit(__doc__)
    group = sys.argv[1]
    if group in OFFICE_GROUPS:
        support.require_office()
    if group in ("Convert",):
        if shutil.which("pdftotext") is None:
            support.skip_or_fail("missing pdftotext")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
