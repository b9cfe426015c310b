#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""The page in headless Chromium, opened from file:// with the network closed: every example
converted through window.samna and through the page's file input and its zip download gives the
native tool's output (ODT and DOCX part by part; what the page converts now differs from the
tool's fixed time only in its time stamps), info is `samna info --json`, a thousand files go
through with the progress bar, and the page makes no network request of any kind (Chromium's
performance log) nor breaks its Content-Security-Policy."""
import base64
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
TOOL = Path(os.environ.get("SAMNA_TOOL", ROOT / "build/default/convert/cli/samna"))
WEB = Path(os.environ.get("SAMNA_WEB_BUILD", ROOT / "build/web/web"))
PAGE = WEB / "index.html"
NAMES = sorted(p.name for p in EXAMPLES.glob("*.sam"))
TEXT_FORMATS = ["text", "markdown", "html", "rtf", "events", "fodt"]
PACKAGE_FORMATS = {"odt": "odt", "docx": "docx"}
EXTENSIONS = {"text": "txt", "markdown": "md", "html": "html", "rtf": "rtf", "events": "events", "fodt": "fodt",
              "odt": "odt", "docx": "docx"}
TIME = 1700000000
STAMP = re.compile(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z?")


def tool(*args, fixed_time=True):
    env = dict(os.environ)
    if fixed_time:
        env["SOURCE_DATE_EPOCH"] = str(TIME)
    return subprocess.run([str(TOOL), *args], cwd=EXAMPLES, env=env, check=True, capture_output=True).stdout


def parts(archive):
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        return [(i.filename, i.compress_type, z.read(i)) for i in z.infolist()]


def without_stamps(data):
    return STAMP.sub(b"STAMP", data)


def browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="samna-chromium-")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    driver.set_script_timeout(120)
    return driver


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.assertTrue(PAGE.is_file(), f"{PAGE}: build the page first (cmake --workflow --preset web)")
        cls.downloads = Path(tempfile.mkdtemp(prefix="samna-downloads-"))
        cls.driver = browser(cls.downloads)
        cls.driver.get(PAGE.as_uri())
        cls.ready = cls.driver.execute_async_script(
            "const done = arguments[0];"
            "window.samna.ready.then(s => done(s.formats.map(f => f.name)), e => done(String(e)))")
        cls.log = []  # performance log entries, read as they come

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def run_in_page(self, name, bytes_, options):
        """A window.samna call on the bytes: its value, with the output as bytes."""
        value = self.driver.execute_async_script("""
            const [call, data, options, done] = arguments;
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            window.samna[call](bytes, options).then((v) => {
              if (v && v.output) {
                let s = '';
                for (let i = 0; i < v.output.length; i += 0x8000) {
                  s += String.fromCharCode(...v.output.subarray(i, i + 0x8000));
                }
                v.output = btoa(s);
              }
              done({ value: v });
            }, (e) => done({ error: String(e) }));""", name, base64.b64encode(bytes_).decode(), options)
        self.assertNotIn("error", value, value.get("error"))
        value = value["value"]
        if isinstance(value, dict) and "output" in value:
            value["output"] = base64.b64decode(value["output"])
        return value

    def test_formats_are_the_tools_but_pdf(self):
        self.assertEqual(self.ready, ["text", "markdown", "html", "rtf", "events", "odt", "docx", "fodt"])

    def test_window_samna_gives_the_tools_outputs(self):
        for name in NAMES:
            data = (EXAMPLES / name).read_bytes()
            for to in TEXT_FORMATS:
                with self.subTest(name=name, to=to):
                    result = self.run_in_page("convert", data, {"to": to, "name": name, "time": TIME})
                    self.assertEqual(result["output"], tool("convert", name, "--to", to))
            for to in PACKAGE_FORMATS:
                with self.subTest(name=name, to=to):
                    result = self.run_in_page("convert", data, {"to": to, "name": name, "time": TIME})
                    web, native = parts(result["output"]), parts(tool("convert", name, "--to", to))
                    self.assertEqual([p[0] for p in web], [p[0] for p in native])
                    self.assertTrue(all(p[1] == zipfile.ZIP_STORED for p in web))
                    for (part, _, mine), (_, _, theirs) in zip(web, native):
                        self.assertEqual(mine, theirs, part)
            with self.subTest(name=name, call="info"):
                expected = json.loads(tool("info", "--json", name))
                self.assertEqual(self.run_in_page("info", data, {"name": name}), expected)

    def pick(self, paths, to):
        d = self.driver
        for old in self.downloads.iterdir():
            old.unlink()
        d.execute_script("const s = document.getElementById('format'); s.value = arguments[0];", to)
        d.find_element(By.ID, "pick-files").send_keys("\n".join(str(p) for p in paths))
        WebDriverWait(d, 300, poll_frequency=0.1).until(
            lambda d: d.find_element(By.ID, "state").text == "done")
        d.find_element(By.ID, "download-all").click()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            done = [p for p in self.downloads.glob("*.zip")]
            if done and not list(self.downloads.glob("*.crdownload")):
                return zipfile.ZipFile(done[0])
            time.sleep(0.1)
        self.fail("the page's zip did not arrive")

    def test_file_input_and_zip_give_the_tools_outputs(self):
        for to in TEXT_FORMATS + list(PACKAGE_FORMATS):
            with self.subTest(to=to):
                archive = self.pick([EXAMPLES / n for n in NAMES], to)
                names = archive.namelist()
                self.assertEqual(names[-1], "samna-report.jsonl")
                for name in NAMES:
                    output = archive.read(name[:-4] + "." + EXTENSIONS[to])
                    native = tool("convert", name, "--to", to, fixed_time=False)
                    if to in PACKAGE_FORMATS:
                        web, theirs = parts(output), parts(native)
                        self.assertEqual([p[0] for p in web], [p[0] for p in theirs])
                        for (part, _, mine), (_, _, other) in zip(web, theirs):
                            self.assertEqual(without_stamps(mine), without_stamps(other), f"{name}: {part}")
                    elif to == "fodt":
                        self.assertEqual(without_stamps(output), without_stamps(native), name)
                    else:
                        self.assertEqual(output, native, name)
                report = [json.loads(line) for line in archive.read("samna-report.jsonl").decode().splitlines()]
                self.assertEqual(report[0]["record"], "run")
                self.assertEqual(report[-1]["record"], "end")
                files = {line["path"]: line for line in report[1:-1]}
                self.assertEqual(sorted(files), NAMES)
                self.assertEqual(files["damaged.sam"]["status"], "warnings")
                self.assertEqual(files["letter.sam"]["status"], "converted")
                self.assertEqual(report[-1]["counts"]["converted"] + report[-1]["counts"]["warnings"], len(NAMES))

    def test_details_show_preview_and_info(self):
        self.pick([EXAMPLES / "letter.sam"], "html")
        d = self.driver
        d.find_element(By.CSS_SELECTOR, "#documents tbody tr").click()
        frame = d.find_element(By.CSS_SELECTOR, "#tab-preview iframe")
        self.assertEqual(frame.get_attribute("sandbox"), "")
        self.assertIn("<title>letter.sam</title>", frame.get_attribute("srcdoc"))
        info = d.execute_script("return document.getElementById('tab-info').textContent")
        self.assertEqual(json.loads(info), json.loads(tool("info", "--json", "letter.sam")))

    def test_a_thousand_files_with_the_progress_bar(self):
        folder = Path(tempfile.mkdtemp(prefix="samna-thousand-"))
        try:
            letter = (EXAMPLES / "letter.sam").read_bytes()
            paths = []
            for i in range(1000):
                path = folder / f"letter-{i:04}.sam"
                path.write_bytes(letter if i % 10 else b"not a Samna document at all\n" * 30)
                paths.append(path)
            archive = self.pick(paths, "text")
            self.assertEqual(self.driver.find_element(By.ID, "progress").get_attribute("value"), "1000")
            report = [json.loads(line) for line in archive.read("samna-report.jsonl").decode().splitlines()]
            self.assertEqual(report[-1]["counts"]["converted"], 900)
            self.assertEqual(report[-1]["counts"]["skipped"], 100)
            self.assertEqual(len(archive.namelist()), 901)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_no_network_request_and_no_policy_broken(self):
        policy = self.driver.execute_script(
            "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertRegex(policy, r"^default-src 'none'; script-src 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval'; "
                                 r"worker-src blob:; base-uri 'none'; form-action 'none'$")
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] in ("Network.requestWillBeSent", "Network.webSocketCreated"):
                urls.append(message["params"].get("request", {}).get("url") or message["params"].get("url"))
        start = urls.index(PAGE.as_uri())
        others = [u for u in urls[start + 1:] if not u.startswith("blob:")]
        self.assertEqual(others, [])
        problems = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(problems, [])
        self.assertEqual(self.driver.execute_script("return document.cookie"), "")
        self.assertEqual(self.driver.execute_script("return localStorage.length + sessionStorage.length"), 0)


if __name__ == "__main__":
    unittest.main()
