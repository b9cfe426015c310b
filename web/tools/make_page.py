#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""Makes the page, one self-contained file: the template with its one inline script, which holds
the worker's code (the module with its wasm inlined) and the page's style as strings, and the
Content-Security-Policy that allows that script by its hash, blob: workers and WebAssembly
compilation, and nothing else.

usage: make_page.py TEMPLATE PAGE_JS PAGE_CSS WORKER_JS OUTPUT
"""
import base64
import hashlib
import json
import sys


def js_string(text):
    """A JavaScript string literal that cannot end the script element it stands in."""
    return json.dumps(text, ensure_ascii=False).replace("</", "<\\/").replace("<!--", "<\\!--")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    template, page_js, page_css, worker_js, output = sys.argv[1:]
    read = lambda path: open(path, encoding="utf-8").read()  # noqa: E731
    script = (f"const SAMNA_WORKER_SOURCE = {js_string(read(worker_js))};\n"
              f"const SAMNA_PAGE_CSS = {js_string(read(page_css))};\n" + read(page_js))
    lowered = script.lower()
    if "</script" in lowered or "<!--" in lowered:
        sys.exit("make_page.py: the page's script would end its element early")
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
    policy = (f"default-src 'none'; script-src 'sha256-{digest}' 'wasm-unsafe-eval'; worker-src blob:; "
              "base-uri 'none'; form-action 'none'")
    page = read(template)
    if page.count("@SCRIPT@") != 1 or page.count("@POLICY@") != 1:
        sys.exit("make_page.py: the template needs @POLICY@ and @SCRIPT@ once each")
    page = page.replace("@POLICY@", policy).replace("@SCRIPT@", script)
    with open(output, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
