#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""Checks that the programs and libraries that read office documents read ours as meant.

Every document (*.sam in the folders or files given) is converted with the tool into the format
a check needs, and what the reader makes of it is compared with the tool's plain text (--to text)
or with the document's paragraph model (the model program's JSON).

Checks (--consumer, repeatable; all by default):
  structure         the ODT package: the bytes at offset 30 are "mimetype" and at once the media
                    type (the first entry, stored, without an extra field); the manifest lists
                    every entry; every XML part is well-formed
  odfpy             python3-odf loads the ODT, with the model's paragraphs and their text
  docx              python3-docx opens the DOCX: paragraphs, text, bold and underline of every
                    character, indents and tab stops as in the model
  libreoffice-odt   LibreOffice reads the ODT to the plain text
  libreoffice-docx  LibreOffice reads the DOCX to the plain text
  libreoffice-tabs  LibreOffice keeps the ODT's indents and tab stops where the model has them:
                    it converts the ODT to DOCX, whose positions count from the text's left edge
  pdf               pdftotext finds the plain text's words in the PDF, the PDF declares PDF/A-2b
                    in its XMP metadata, and pdffonts shows every font embedded
  fodt              the flat document holds the ODT's elements, parsed: its metadata, settings,
                    styles, body, and the automatic styles of styles.xml and content.xml in one
                    (python3-odf reads packages only, not flat documents)
  libreoffice-fodt  LibreOffice reads the flat document to the plain text

Texts are compared after whitespace is normalised: U+00A0 counts as a space, U+00AD and U+FEFF
are removed on both sides, every run of whitespace is one space, the ends are trimmed. A
page-number field reads as its number, so a "#" of the plain text also matches digits. In a PDF
the words are compared without any space (a page's layout decides where lines break), and a soft
hyphen may show as "-" where it broke a line.

A reader that is missing skips the check (exit code 77), unless the environment has
SAMNA_REQUIRE_CONSUMERS=1, in which case it fails.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

SKIP = 77
ODT_MEDIA_TYPE = "application/vnd.oasis.opendocument.text"
TWIPS_PER_EMU = 1 / 635
# LibreOffice keeps lengths in hundredths of a millimetre between reading and writing.
TWIPS_TOLERANCE = 2
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
# The date both packages record, so that their metadata agree.
FIXED_EPOCH = "946684800"
MANIFEST = "{urn:oasis:names:tc:opendocument:xmlns:manifest:1.0}"


class Failure(Exception):
    pass


class Missing(Exception):
    pass


# ---- Texts --------------------------------------------------------------------------------------


def normalise(text):
    text = text.replace("\u00a0", " ").replace("\u00ad", "").replace("\ufeff", "")
    return " ".join(text.split())


def text_pattern(expected):
    """A regex of normalised text in which a '#' also matches a page number's digits."""
    return "".join("(?:#|[0-9]+)" if c == "#" else re.escape(c) for c in expected)


def words_pattern(expected):
    """A regex of the text without spaces; a soft hyphen may show as '-'."""
    expected = expected.replace("\u00a0", " ").replace("\ufeff", "")
    out = []
    for c in "".join(expected.split()):
        out.append({"#": "(?:#|[0-9]+)", "\u00ad": "-?"}.get(c) or re.escape(c))
    return "".join(out)


def same_text(name, expected, actual):
    if not re.fullmatch(text_pattern(normalise(expected)), normalise(actual)):
        raise Failure(f"{name}: text differs\n  expected: {normalise(expected)[:300]}\n"
                      f"  actual:   {normalise(actual)[:300]}")


# ---- Programs -----------------------------------------------------------------------------------


def need_program(name):
    path = shutil.which(name)
    if path is None:
        raise Missing(f"{name} is not installed")
    return path


def need_module(name):
    try:
        return __import__(name)
    except ImportError as e:
        raise Missing(f"the Python module {name} is not installed ({e})")


def run(argv, **kwargs):
    done = subprocess.run(argv, capture_output=True, timeout=600, **kwargs)
    if done.returncode != 0:
        raise Failure(f"{' '.join(argv)} exited with {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout


class Documents:
    """The documents, each converted on demand into the formats the checks need."""

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.paths = []
        for item in args.documents:
            self.paths += sorted(glob.glob(os.path.join(item, "*.sam"))) if os.path.isdir(item) else [item]
        if not self.paths:
            raise Failure("no documents")

    def names(self):
        return [os.path.splitext(os.path.basename(p))[0] for p in self.paths]

    def path(self, name):
        return self.paths[self.names().index(name)]

    def output(self, name, fmt, ext):
        out = os.path.join(self.work, f"{name}.{ext}")
        if not os.path.exists(out):
            run([self.args.samna, "convert", "-q", "--to", fmt, "-o", out, self.path(name)])
        return out

    def text(self, name):
        with open(self.output(name, "text", "txt"), encoding="utf-8") as f:
            return f.read()

    def model(self, name):
        return json.loads(run([self.args.model, self.path(name)]))


def soffice_convert(files, target, outdir, work):
    """Converts the files with LibreOffice headless into `outdir`, with a profile of our own."""
    soffice = need_program("soffice")
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    os.makedirs(outdir, exist_ok=True)
    run([soffice, "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
         "--convert-to", target, "--outdir", outdir] + files)
    return outdir


# ---- Checks -------------------------------------------------------------------------------------


def check_structure(docs):
    for name in docs.names():
        path = docs.output(name, "odt", "odt")
        with open(path, "rb") as f:
            data = f.read()
        head = b"mimetype" + ODT_MEDIA_TYPE.encode()
        if data[30:30 + len(head)] != head:
            raise Failure(f"{name}.odt: offset 30 holds {data[30:30 + len(head)]!r}")
        if int.from_bytes(data[8:10], "little") != 0 or int.from_bytes(data[28:30], "little") != 0:
            raise Failure(f"{name}.odt: the mimetype entry is compressed or has an extra field")
        with zipfile.ZipFile(path) as z:
            infos = z.infolist()
            if infos[0].filename != "mimetype" or infos[0].extra != b"":
                raise Failure(f"{name}.odt: the first entry is {infos[0].filename!r} with extra {infos[0].extra!r}")
            if z.read("mimetype").decode() != ODT_MEDIA_TYPE:
                raise Failure(f"{name}.odt: mimetype holds {z.read('mimetype')!r}")
            listed = {e.get(MANIFEST + "full-path")
                      for e in ET.fromstring(z.read("META-INF/manifest.xml")).iter(MANIFEST + "file-entry")}
            entries = {i.filename for i in infos} - {"mimetype", "META-INF/manifest.xml"}
            if listed != entries | {"/"}:
                raise Failure(f"{name}.odt: the manifest lists {sorted(listed)}, the package has {sorted(entries)}")
            for info in infos:
                if info.filename.endswith(".xml"):
                    try:
                        ET.fromstring(z.read(info.filename))
                    except ET.ParseError as e:
                        raise Failure(f"{name}.odt: {info.filename} is not well-formed: {e}")


def check_odfpy(docs):
    need_module("odf")
    from odf import opendocument, teletype, text
    for name in docs.names():
        document = opendocument.load(docs.output(name, "odt", "odt"))
        paragraphs = document.getElementsByType(text.P)
        model = docs.model(name)
        if len(paragraphs) != len(model):
            raise Failure(f"{name}.odt: {len(paragraphs)} paragraphs, the model has {len(model)}")
        for i, (p, m) in enumerate(zip(paragraphs, model)):
            if teletype.extractText(p) != m["text"]:
                raise Failure(f"{name}.odt paragraph {i}: {teletype.extractText(p)!r}, the model has {m['text']!r}")


def model_characters(paragraph):
    """(character, bold, underline) for each character a DOCX reader sees: no soft hyphen."""
    out = []
    for run_ in paragraph["runs"]:
        if run_["kind"] != "soft hyphen":
            out += [(c, run_["bold"], run_["underline"]) for c in run_["text"]]
    return out


def docx_characters(paragraph):
    out = []
    for run_ in paragraph.runs:
        out += [(c, bool(run_.bold), bool(run_.underline)) for c in run_.text]
    return out


def model_stops(paragraph):
    """The model's tab stops as the packages hold them: by position, a repeated position once."""
    stops = {}
    for t in paragraph["tabs"]:
        stops.setdefault(t["position"], t["kind"])
    return [(kind, position) for position, kind in sorted(stops.items())]


def twips(length):
    return None if length is None else round(length * TWIPS_PER_EMU)


def check_docx_layout(where, p, m):
    fmt = p.paragraph_format
    layout = (twips(fmt.left_indent), twips(fmt.first_line_indent), twips(fmt.right_indent))
    wanted = (m["left_indent"], m["first_indent"] - m["left_indent"], m["right_indent"])
    if layout != wanted:
        raise Failure(f"{where}: indents (left, first line, right) {layout}, the model has {wanted}")
    tabs = [(str(t.alignment).split(" ")[0].split(".")[-1].lower(), twips(t.position)) for t in fmt.tab_stops]
    wanted_tabs = model_stops(m)
    if tabs != wanted_tabs:
        raise Failure(f"{where}: tab stops {tabs}, the model has {wanted_tabs}")


def check_docx(docs):
    docx = need_module("docx")
    for name in docs.names():
        paragraphs = docx.Document(docs.output(name, "docx", "docx")).paragraphs
        model = docs.model(name)
        if len(paragraphs) != len(model):
            raise Failure(f"{name}.docx: {len(paragraphs)} paragraphs, the model has {len(model)}")
        for i, (p, m) in enumerate(zip(paragraphs, model)):
            where = f"{name}.docx paragraph {i}"
            if p.text != m["text"].replace("\u00ad", ""):
                raise Failure(f"{where}: {p.text!r}, the model has {m['text']!r}")
            if docx_characters(p) != model_characters(m):
                raise Failure(f"{where}: bold and underline differ from the model's")
            check_docx_layout(where, p, m)


def check_libreoffice_text(docs, fmt):
    files = [docs.output(name, fmt, fmt) for name in docs.names()]
    outdir = soffice_convert(files, "txt:Text (encoded):UTF8", os.path.join(docs.work, "lo-" + fmt), docs.work)
    for name in docs.names():
        with open(os.path.join(outdir, f"{name}.txt"), encoding="utf-8") as f:
            same_text(f"{name}.{fmt} through LibreOffice", docs.text(name), f.read())


def close(a, b):
    """Two lists of lengths in twips the same but for LibreOffice's rounding."""
    return len(a) == len(b) and all(abs(x - y) <= TWIPS_TOLERANCE for x, y in zip(a, b))


def layout_of_ind(ppr):
    """Indents of a w:pPr in twips: (left, first line, right), from w:start/w:left and so on."""
    ind = ppr.find(W + "ind") if ppr is not None else None
    if ind is None:
        return (0, 0, 0)

    def get(*names):
        return next((int(ind.get(W + n)) for n in names if ind.get(W + n) is not None), 0)
    return (get("start", "left"), get("firstLine") - get("hanging"), get("end", "right"))


def check_libreoffice_tabs(docs):
    files = [docs.output(name, "odt", "odt") for name in docs.names()]
    outdir = soffice_convert(files, "docx:MS Word 2007 XML", os.path.join(docs.work, "lo-tabs"), docs.work)
    checked = 0
    for name in docs.names():
        with zipfile.ZipFile(os.path.join(outdir, f"{name}.docx")) as z:
            body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
        paragraphs = body.findall(W + "p")
        model = docs.model(name)
        if len(paragraphs) != len(model):
            raise Failure(f"{name}: LibreOffice wrote {len(paragraphs)} paragraphs, the model has {len(model)}")
        for i, (p, m) in enumerate(zip(paragraphs, model)):
            ppr = p.find(W + "pPr")
            layout = layout_of_ind(ppr)
            wanted = (m["left_indent"], m["first_indent"] - m["left_indent"], m["right_indent"])
            tabs = [(t.get(W + "val"), int(t.get(W + "pos"))) for t in (ppr.iter(W + "tab") if ppr is not None else [])
                    if t.get(W + "val") != "clear"]
            wanted_tabs = model_stops(m)
            if not close(layout, wanted):
                raise Failure(f"{name} paragraph {i}: LibreOffice has the indents {layout}, the model {wanted}")
            if [k for k, _ in tabs] != [k for k, _ in wanted_tabs] or \
                    not close([p_ for _, p_ in tabs], [p_ for _, p_ in wanted_tabs]):
                raise Failure(f"{name} paragraph {i}: LibreOffice has the tab stops {tabs}, the model {wanted_tabs}")
            checked += bool(wanted_tabs) and wanted[0] != 0
    if checked == 0:
        raise Failure("no indented paragraph with tab stops among the documents")


def xmp_declares_pdfa_2b(data):
    part = re.search(rb"pdfaid:part(?:>|=\")\s*2\s*(?:<|\")", data)
    conformance = re.search(rb"pdfaid:conformance(?:>|=\")\s*B\s*(?:<|\")", data)
    return part is not None and conformance is not None


def check_pdf(docs):
    pdftotext = need_program("pdftotext")
    pdffonts = need_program("pdffonts")
    need_program("soffice")
    for name in docs.names():
        pdf = docs.output(name, "pdf", "pdf")
        words = run([pdftotext, "-layout", "-enc", "UTF-8", pdf, "-"]).decode("utf-8")
        if not re.fullmatch(words_pattern(docs.text(name)), "".join(words.split())):
            raise Failure(f"{name}.pdf: pdftotext gives other words\n  expected: {normalise(docs.text(name))[:300]}\n"
                          f"  actual:   {normalise(words)[:300]}")
        with open(pdf, "rb") as f:
            if not xmp_declares_pdfa_2b(f.read()):
                raise Failure(f"{name}.pdf: no PDF/A-2b declaration in its XMP metadata")
        rows = run([pdffonts, pdf]).decode().splitlines()[2:]
        if not rows:
            raise Failure(f"{name}.pdf: pdffonts lists no font")
        for row in rows:
            # name, type (may hold a space), encoding, then emb sub uni and the object id.
            if row.split()[-5] != "yes":
                raise Failure(f"{name}.pdf: a font is not embedded: {row}")


def tree(element):
    """An element as nested tuples, for comparing parsed XML."""
    return (element.tag, sorted(element.attrib.items()), (element.text or ""), [tree(c) for c in element],
            (element.tail or ""))


def odt_part(z, part, child):
    found = ET.fromstring(z.read(part)).find(OFFICE + child)
    if found is None:
        raise Failure(f"{part} has no office:{child}")
    return found


def check_fodt(docs):
    env = dict(os.environ, SOURCE_DATE_EPOCH=FIXED_EPOCH)
    for name in docs.names():
        odt = os.path.join(docs.work, f"{name}.fixed.odt")
        fodt = os.path.join(docs.work, f"{name}.fixed.fodt")
        for fmt, out in (("odt", odt), ("fodt", fodt)):
            run([docs.args.samna, "convert", "-q", "--to", fmt, "-o", out, docs.path(name)], env=env)
        flat = ET.parse(fodt).getroot()
        if flat.tag != OFFICE + "document" or flat.get(OFFICE + "mimetype") != ODT_MEDIA_TYPE:
            raise Failure(f"{name}.fodt: the root is {flat.tag} with mimetype {flat.get(OFFICE + 'mimetype')!r}")
        order = [c.tag[len(OFFICE):] for c in flat]
        wanted = ["meta", "settings", "font-face-decls", "styles", "automatic-styles", "master-styles", "body"]
        if order != wanted:
            raise Failure(f"{name}.fodt: the root holds {order}")
        with zipfile.ZipFile(odt) as z:
            automatic = odt_part(z, "styles.xml", "automatic-styles")
            automatic.extend(list(odt_part(z, "content.xml", "automatic-styles")))
            expected = {"meta": odt_part(z, "meta.xml", "meta"), "settings": odt_part(z, "settings.xml", "settings"),
                        "font-face-decls": odt_part(z, "styles.xml", "font-face-decls"),
                        "styles": odt_part(z, "styles.xml", "styles"), "automatic-styles": automatic,
                        "master-styles": odt_part(z, "styles.xml", "master-styles"),
                        "body": odt_part(z, "content.xml", "body")}
        for child in flat:
            key = child.tag[len(OFFICE):]
            mine, theirs = tree(child), tree(expected[key])
            if mine[:4] != theirs[:4]:
                raise Failure(f"{name}.fodt: office:{key} differs from the ODT's")


CHECKS = {
    "structure": check_structure,
    "odfpy": check_odfpy,
    "docx": check_docx,
    "libreoffice-odt": lambda docs: check_libreoffice_text(docs, "odt"),
    "libreoffice-docx": lambda docs: check_libreoffice_text(docs, "docx"),
    "libreoffice-tabs": check_libreoffice_tabs,
    "pdf": check_pdf,
    "fodt": check_fodt,
    "libreoffice-fodt": lambda docs: check_libreoffice_text(docs, "fodt"),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--consumer", action="append", choices=sorted(CHECKS))
    parser.add_argument("--samna", required=True, help="the samna tool")
    parser.add_argument("--filter", help="the filter library (SAMNA_FILTER)")
    parser.add_argument("--model", required=True, help="the model program (model_dump)")
    parser.add_argument("documents", nargs="+", help="documents, or folders of *.sam documents")
    args = parser.parse_args()
    if args.filter:
        os.environ["SAMNA_FILTER"] = args.filter
    required = os.environ.get("SAMNA_REQUIRE_CONSUMERS") == "1"
    status = 0
    with tempfile.TemporaryDirectory(prefix="samna-office-checks-") as work:
        docs = Documents(args, work)
        for consumer in args.consumer or sorted(CHECKS):
            try:
                CHECKS[consumer](docs)
                print(f"{consumer}: {len(docs.names())} documents as expected")
            except Missing as e:
                print(f"{consumer}: {e}", file=sys.stderr)
                status = max(status, 1 if required else SKIP) if status != 1 else 1
            except Failure as e:
                print(f"{consumer}: FAILED: {e}", file=sys.stderr)
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
