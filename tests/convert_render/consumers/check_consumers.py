#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""Checks that the programs that read Markdown, HTML and RTF read the renderers' output as meant.

Each document is a group of files with one base name: NAME.txt holds the expected plain text (the
text renderer's output) and NAME.md, NAME.html and NAME.rtf the renderings checked against it.
Documents come from a fixture program (--fixtures PROGRAM, run into a temporary folder), from
folders (--folder DIR) or from explicit pairs (--pair FILE EXPECTED.txt).

Consumers (--consumer, repeatable; all by default):
  html5lib     the HTML parses without error in html5lib's strict parser, to the expected text
  chromium     headless Chromium's DOM has the expected body text and the attribute elements
  libreoffice  LibreOffice reads the RTF to the expected text, and bold and underline survive
               its conversion to HTML
  pandoc       pandoc reads the Markdown as CommonMark to the expected plain text, with bold and
               italic as Strong and Emph

Texts are compared after whitespace is normalised: U+00A0 counts as a space, U+00AD and U+FEFF
are removed on both sides, every run of whitespace is one space, and the ends are trimmed. In
LibreOffice's text a page-number field reads as its number, so there a "#" of the expected text
also matches digits; its HTML export shows bold and underline only on characters below U+2000.

A consumer program that is missing skips the check (exit code 77), unless the environment has
SAMNA_REQUIRE_CONSUMERS=1, in which case it fails.
"""

import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ATTRIBUTE_TAGS = ("b", "i", "u", "sup", "sub")


class Failure(Exception):
    pass


class Missing(Exception):
    pass


def normalise(text):
    text = text.replace("\u00a0", " ").replace("\u00ad", "").replace("\ufeff", "")
    return " ".join(text.split())


def without_space(text):
    return "".join(normalise(text).split())


def pattern_with_page_numbers(expected):
    """A regex of the expected text in which a '#' also matches a page number's digits."""
    return "".join("(?:#|[0-9]+)" if c == "#" else re.escape(c) for c in expected)


def compare(what, expected, actual, page_numbers=False):
    e, a = normalise(expected), normalise(actual)
    same = re.fullmatch(pattern_with_page_numbers(e), a) is not None if page_numbers else e == a
    if not same:
        raise Failure(f"{what}: text differs\n  expected: {e!r}\n  actual:   {a!r}")


class Texts(html.parser.HTMLParser):
    """The body text of an HTML document and, for each attribute element, the text inside it."""

    ALIASES = {"strong": "b", "em": "i"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.body = []
        self.inside = {tag: [] for tag in ATTRIBUTE_TAGS}
        self.depth = {tag: 0 for tag in ATTRIBUTE_TAGS}
        self.in_body = False
        self.skipping = 0
        self.page_numbers = 0

    def handle_starttag(self, tag, attrs):
        tag = self.ALIASES.get(tag, tag)
        if tag == "body":
            self.in_body = True
        elif tag in ("script", "style", "title"):
            self.skipping += 1
        elif tag in self.depth:
            self.depth[tag] += 1
        if tag == "span" and ("class", "page-number") in attrs:
            self.page_numbers += 1

    def handle_endtag(self, tag):
        tag = self.ALIASES.get(tag, tag)
        if tag == "body":
            self.in_body = False
        elif tag in ("script", "style", "title"):
            self.skipping = max(0, self.skipping - 1)
        elif tag in self.depth:
            self.depth[tag] = max(0, self.depth[tag] - 1)

    def handle_data(self, data):
        if not self.in_body or self.skipping:
            return
        self.body.append(data)
        for tag, depth in self.depth.items():
            if depth:
                self.inside[tag].append(data)

    def text(self):
        return "".join(self.body)

    def attribute_text(self, tag):
        return without_space("".join(self.inside[tag]))


def parse_html(text):
    parser = Texts()
    parser.feed(text)
    parser.close()
    return parser


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(command, timeout=120):
    result = subprocess.run(command, capture_output=True, timeout=timeout)
    if result.returncode != 0:
        raise Failure(f"{command[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace')[-2000:]}")
    return result.stdout.decode("utf-8")


def program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise Missing(" or ".join(names))


# ---- The consumers -------------------------------------------------------------------------

def check_html5lib(documents, scratch):
    try:
        import html5lib
    except ImportError:
        raise Missing("python3-html5lib")
    for doc in documents.with_format("html"):
        source = read(doc.file("html"))
        parser = html5lib.HTMLParser(strict=True)
        try:
            tree = parser.parse(source)
        except Exception as error:  # html5lib raises ParseError with the position
            raise Failure(f"{doc.file('html')}: html5lib strict parse: {error}")
        body = tree.find("{http://www.w3.org/1999/xhtml}body")
        compare(doc.file("html"), doc.expected(), "".join(body.itertext()))


def check_chromium(documents, scratch):
    chromium = program("chromium", "chromium-browser")
    for doc in documents.with_format("html"):
        profile = tempfile.mkdtemp(dir=scratch)
        command = [chromium, "--headless"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command += ["--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    f"--user-data-dir={profile}", "--dump-dom", "file://" + os.path.abspath(doc.file("html"))]
        dom = parse_html(run(command))
        ours = parse_html(read(doc.file("html")))
        compare(f"{doc.file('html')} in chromium", doc.expected(), dom.text())
        for tag in ATTRIBUTE_TAGS:
            if dom.attribute_text(tag) != ours.attribute_text(tag):
                raise Failure(f"{doc.file('html')} in chromium: <{tag}> holds {dom.attribute_text(tag)!r}, "
                              f"expected {ours.attribute_text(tag)!r}")
        if dom.page_numbers != ours.page_numbers:
            raise Failure(f"{doc.file('html')} in chromium: {dom.page_numbers} page numbers, "
                          f"expected {ours.page_numbers}")


def western(text):
    """The characters LibreOffice's HTML export shows attributes for: it writes only the Western
    script's attributes, so a run of characters it counts as another script (box drawing, many
    symbols from U+2000 up) loses its <b> and <u> there, though the document it read has them."""
    return "".join(c for c in text if ord(c) < 0x2000)


def check_libreoffice(documents, scratch):
    soffice = program("soffice", "libreoffice")
    rtf = documents.with_format("rtf")
    if not rtf:
        return
    # One folder per document: several documents may share a base name.
    for index, doc in enumerate(rtf):
        out = os.path.join(scratch, f"lo-{index}")
        profile = "file://" + os.path.join(scratch, "lo-profile")
        for target in ("txt:Text (encoded):UTF8", "html"):
            run([soffice, "--headless", f"-env:UserInstallation={profile}", "--convert-to", target,
                 "--outdir", out, doc.file("rtf")], timeout=300)
        stem = os.path.splitext(os.path.basename(doc.file("rtf")))[0]
        compare(f"{doc.file('rtf')} in libreoffice", doc.expected(), read(os.path.join(out, stem + ".txt")),
                page_numbers=True)
        if doc.has("html"):
            converted = parse_html(read(os.path.join(out, stem + ".html")))
            ours = parse_html(read(doc.file("html")))
            for tag in ("b", "u"):
                expected = western(ours.attribute_text(tag))
                actual = western(converted.attribute_text(tag))
                if re.fullmatch(pattern_with_page_numbers(expected), actual) is None:
                    raise Failure(f"{doc.file('rtf')} in libreoffice: <{tag}> holds {actual!r}, expected {expected!r}")


def flatten(node, events):
    """pandoc's JSON inlines in reading order: ('text', s), ('enter'|'leave', kind), ('raw', html)."""
    if isinstance(node, list):
        for item in node:
            flatten(item, events)
        return
    if not isinstance(node, dict) or "t" not in node:
        return
    kind, content = node["t"], node.get("c")
    if kind == "Str":
        events.append(("text", content))
    elif kind in ("Space", "SoftBreak", "LineBreak"):
        events.append(("text", " "))
    elif kind == "RawInline":
        events.append(("raw", content[1]))
    elif kind in ("Strong", "Emph"):
        events.append(("enter", kind))
        flatten(content, events)
        events.append(("leave", kind))
    else:
        flatten(content, events)


def emphasis_texts(document):
    """The text that pandoc reads as bold and as italic: inside Strong and Emph, or inside the
    inline HTML <b> and <i> the Markdown falls back to."""
    events = []
    flatten(document["blocks"], events)
    depth = {"b": 0, "i": 0}
    texts = {"b": [], "i": []}
    nodes = {"Strong": 0, "Emph": 0}
    node_tag = {"Strong": "b", "Emph": "i"}
    for kind, value in events:
        if kind == "enter":
            depth[node_tag[value]] += 1
            nodes[value] += 1
        elif kind == "leave":
            depth[node_tag[value]] -= 1
        elif kind == "raw":
            m = re.fullmatch(r"<(/?)([bi])>", value)
            if m:
                depth[m.group(2)] += -1 if m.group(1) else 1
        else:
            for tag in depth:
                if depth[tag]:
                    texts[tag].append(value)
    return {tag: without_space("".join(t)) for tag, t in texts.items()}, nodes


def check_pandoc(documents, scratch):
    pandoc = program("pandoc")
    for doc in documents.with_format("md"):
        plain = run([pandoc, "-f", "commonmark", "--wrap=none", "-t", "plain", doc.file("md")])
        compare(f"{doc.file('md')} in pandoc", doc.expected(), plain)
        texts, nodes = emphasis_texts(json.loads(run([pandoc, "-f", "commonmark", "-t", "json", doc.file("md")])))
        source = read(doc.file("md"))
        # A delimiter is an unescaped '*': ** for bold, a lone * for italic.
        if re.search(r"(?<![\\*])\*\*", source) and nodes["Strong"] == 0:
            raise Failure(f"{doc.file('md')} in pandoc: ** delimiters but no Strong")
        if re.search(r"(?<![\\*])\*(?!\*)", source.replace("***", "**")) and nodes["Emph"] == 0:
            raise Failure(f"{doc.file('md')} in pandoc: * delimiters but no Emph")
        if doc.has("html"):
            ours = parse_html(read(doc.file("html")))
            for tag in ("b", "i"):
                if texts[tag] != ours.attribute_text(tag):
                    raise Failure(f"{doc.file('md')} in pandoc: {tag} text {texts[tag]!r}, "
                                  f"expected {ours.attribute_text(tag)!r}")


CONSUMERS = {
    "html5lib": check_html5lib,
    "chromium": check_chromium,
    "libreoffice": check_libreoffice,
    "pandoc": check_pandoc,
}


# ---- The documents -------------------------------------------------------------------------

class Document:
    def __init__(self, expected_path):
        self.expected_path = expected_path
        self.files = {}

    def expected(self):
        return read(self.expected_path)

    def has(self, extension):
        return extension in self.files

    def file(self, extension):
        return self.files[extension]


class Documents:
    EXTENSIONS = ("md", "html", "rtf")

    def __init__(self):
        self.documents = []

    def add_folder(self, folder):
        for name in sorted(os.listdir(folder)):
            stem, extension = os.path.splitext(name)
            if extension != ".txt":
                continue
            doc = Document(os.path.join(folder, name))
            for e in self.EXTENSIONS:
                path = os.path.join(folder, f"{stem}.{e}")
                if os.path.exists(path):
                    doc.files[e] = path
            self.documents.append(doc)

    def add_pair(self, path, expected):
        extension = os.path.splitext(path)[1].lstrip(".")
        if extension not in self.EXTENSIONS:
            raise SystemExit(f"{path}: not a .md, .html or .rtf file")
        doc = Document(expected)
        doc.files[extension] = path
        self.documents.append(doc)

    def with_format(self, extension):
        return [d for d in self.documents if d.has(extension)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--consumer", action="append", choices=sorted(CONSUMERS))
    parser.add_argument("--fixtures", help="a program that writes documents into the folder it is given")
    parser.add_argument("--folder", action="append", default=[], help="a folder of NAME.txt and renderings")
    parser.add_argument("--pair", nargs=2, action="append", default=[], metavar=("FILE", "EXPECTED"))
    args = parser.parse_args()
    require = os.environ.get("SAMNA_REQUIRE_CONSUMERS") == "1"

    with tempfile.TemporaryDirectory(prefix="samna-consumers-") as scratch:
        documents = Documents()
        if args.fixtures:
            folder = os.path.join(scratch, "fixtures")
            os.mkdir(folder)
            subprocess.run([args.fixtures, folder], check=True)
            documents.add_folder(folder)
        for folder in args.folder:
            documents.add_folder(folder)
        for path, expected in args.pair:
            documents.add_pair(path, expected)
        if not documents.documents:
            raise SystemExit("no documents to check")

        skipped = failed = 0
        for name in args.consumer or sorted(CONSUMERS):
            try:
                CONSUMERS[name](documents, scratch)
                print(f"{name}: ok")
            except Missing as missing:
                print(f"{name}: {missing} is missing", file=sys.stderr)
                if require:
                    failed += 1
                else:
                    skipped += 1
            except (Failure, subprocess.TimeoutExpired) as failure:
                print(f"{name}: FAILED: {failure}", file=sys.stderr)
                failed += 1
    if failed:
        return 1
    return SKIP if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
