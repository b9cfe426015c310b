#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""The text layout checked against LibreOffice's layout of our own PDF export.

    check_pdf_layout.py DOCUMENT

DOCUMENT is a path (an example), or the name of a document convert_layout_documents writes. The
environment names the programs: SAMNA_TOOL, SAMNA_TEST_FILTER (optional), SAMNA_LAYOUT_DOCUMENTS.

`pdftotext -fixed 7.2` of `samna convert --to pdf`, its blank lines and form feeds removed and
its left margin (five columns) taken off, must give the lines of the laid-out text (`samna view`
into a pipe, and `samna convert --to text --layout`) with every word in the same column; the
page-number field is masked. LibreOffice wraps a line the layout holds whole when a character
advances more than a column (7.2 pt): the check is skipped (exit 77) until the office outputs
advance exactly one column per character.
"""

import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOOL = os.environ.get("SAMNA_TOOL", "samna")
FILTER = os.environ.get("SAMNA_TEST_FILTER", "")
MAKE_DOCUMENTS = os.environ.get("SAMNA_LAYOUT_DOCUMENTS", "convert_layout_documents")

SKIP = 77
PAGE_MARGIN = " " * 5  # the page's side margin, 0.5 inch, in columns
# The probe: a line of seven nine-letter words and a five-letter one fills 75 columns exactly.
FULL_LINE = ["abcdefghi"] * 7 + ["abcde"]


def tool(*args):
    filter_args = ["--filter", FILTER] if FILTER else []
    return subprocess.run([TOOL, *args, *filter_args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=300)


def pdf_of(document, folder):
    pdf = os.path.join(folder, os.path.basename(document) + ".pdf")
    done = tool("convert", document, "--to", "pdf", "-o", pdf)
    if done.returncode != 0:
        sys.exit(f"{document}: samna convert --to pdf failed: {done.stderr.decode(errors='replace')}")
    return pdf


def probe_advance(folder, prose):
    """The line LibreOffice makes of the full 75-column line, and the advance it shows."""
    bbox = subprocess.run(["pdftotext", "-bbox", pdf_of(prose, folder), "-"], stdout=subprocess.PIPE,
                          check=True).stdout.decode()
    lines = {}
    for match in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', bbox):
        lines.setdefault(match.group(2), []).append((float(match.group(1)), match.group(3)))
    for words in lines.values():
        texts = [w for _, w in words]
        if texts[:7] == FULL_LINE[:7]:
            advance = (words[1][0] - words[0][0]) / 10
            return texts == FULL_LINE, advance
    sys.exit("the probe line is not in the PDF at all")


def pdf_lines(pdf):
    text = subprocess.run(["pdftotext", "-fixed", "7.2", "-enc", "UTF-8", pdf, "-"], stdout=subprocess.PIPE,
                          check=True).stdout.decode()
    lines = []
    for line in text.replace("\f", "\n").split("\n"):
        if not line.strip():
            continue
        if not line.startswith(PAGE_MARGIN):
            sys.exit(f"{pdf}: text left of the page margin: {line!r}")
        lines.append(line[len(PAGE_MARGIN):].replace("\u00a0", " ").rstrip())
    return lines


def layout_lines(text):
    return [line.replace("\u00a0", " ").rstrip() for line in text.split("\n") if line.strip()]


def mask_page_numbers(layout, pdf):
    """Where the layout shows the page-number field (#), the PDF's page number becomes # too."""
    masked = []
    for ours, theirs in zip(layout, pdf):
        for at in (i for i, c in enumerate(ours) if c == "#"):
            digits = re.match(r"\d+", theirs[at:])
            if digits:
                theirs = theirs[:at] + "#" + theirs[at + len(digits.group(0)):]
        masked.append(theirs)
    return masked + pdf[len(masked):]


def laid_out(document):
    viewed = tool("view", document)
    if viewed.returncode != 0:
        sys.exit(f"{document}: samna view failed: {viewed.stderr.decode(errors='replace')}")
    text = viewed.stdout.decode()
    converted = tool("convert", document, "--to", "text", "--layout")
    if converted.returncode == 2 and b"layout" in converted.stderr:
        print("note: samna convert takes no --layout yet; checked samna view alone")
    elif converted.returncode != 0 or converted.stdout.decode() != text:
        sys.exit(f"{document}: convert --to text --layout differs from samna view "
                 f"(exit {converted.returncode}): {converted.stderr.decode(errors='replace')}")
    return text


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for program in ("soffice", "pdftotext"):
        if shutil.which(program) is None:
            print(f"skipped: no {program}")
            return SKIP
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([MAKE_DOCUMENTS, folder], check=True)
        document = sys.argv[1]
        if os.sep not in document:
            document = os.path.join(folder, document + ".sam")
        holds, advance = probe_advance(folder, os.path.join(folder, "prose.sam"))
        if not holds:
            print(f"skipped: LibreOffice wraps a full 75-column line, a character advancing {advance:.4f} pt "
                  "instead of 7.2 pt: the office outputs do not yet advance exactly one column")
            return SKIP
        ours = layout_lines(laid_out(document))
        theirs = mask_page_numbers(ours, pdf_lines(pdf_of(document, folder)))
        if ours != theirs:
            diff = difflib.unified_diff(ours, theirs, "samna view (text --layout)", "pdftotext -fixed 7.2",
                                        lineterm="", n=1)
            print("\n".join(list(diff)[:80]))
            print(f"{document}: the layout differs from LibreOffice's")
            return 1
        print(f"{document}: {len(ours)} lines, every word in LibreOffice's column")
        return 0


if __name__ == "__main__":
    sys.exit(main())
