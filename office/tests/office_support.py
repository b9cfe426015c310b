# SPDX-License-Identifier: BSD-2-Clause
"""What the extension's tests share: the build's files they check (through ctest's environment),
LibreOffice run headless with a private profile and the extension laid out as a bundled one,
the office driven through UNO, and the comparison of texts with the tool's plain text."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

# ctest's SKIP_RETURN_CODE for these tests.
SKIP = 77
# Variables that would make the office's Python find our package or libraries elsewhere.
OVERRIDES = ("SAMNA_FILTER", "SAMNA_CONVERT_LIBRARY", "LD_LIBRARY_PATH", "LD_PRELOAD", "PYTHONPATH")
# How long one run of the office may take at most before the test fails.
OFFICE_TIMEOUT_SECONDS = 600
# The office's words for a document it could not load, in headless conversion.
LOAD_FAILED = "source file could not be loaded"
EXTENSION_FOLDER = "samna"


def setting(name):
    value = os.environ.get(name)
    if not value:
        sys.exit(f"{name} is not set: run this test through ctest")
    return value


def oxt():
    return setting("SAMNA_OXT")


def examples():
    return sorted(glob.glob(os.path.join(setting("SAMNA_EXAMPLES"), "*.sam")))


def example(name):
    return os.path.join(setting("SAMNA_EXAMPLES"), name)


def skip_or_fail(message):
    if os.environ.get("SAMNA_REQUIRE_CONSUMERS") == "1":
        sys.exit(message + " (SAMNA_REQUIRE_CONSUMERS=1)")
    print(message + ": skipped")
    sys.exit(SKIP)


def require_office():
    """Exits with SKIP without soffice, unopkg or python3-uno, unless SAMNA_REQUIRE_CONSUMERS=1."""
    missing = [p for p in ("soffice", "unopkg") if shutil.which(p) is None]
    try:
        import uno  # noqa: F401
    except ImportError:
        missing.append("python3-uno")
    if missing:
        skip_or_fail("missing " + ", ".join(missing))


def clean_environment(**extra):
    env = {k: v for k, v in os.environ.items() if k not in OVERRIDES}
    env.update(extra)
    return env


def file_url(path):
    import uno
    return uno.systemPathToFileUrl(os.path.abspath(path))


# ---- Texts ----------------------------------------------------------------------------------


def tool_text(path):
    """The document as `samna convert --to text` gives it."""
    done = subprocess.run([setting("SAMNA_TOOL"), "convert", "-q", "--to", "text", "-o", "-", path],
                          capture_output=True, check=True)
    return done.stdout.decode("utf-8")


def tool_output(path, to, out):
    subprocess.run([setting("SAMNA_TOOL"), "convert", "-q", "--to", to, "-o", out, path], capture_output=True,
                   check=True)
    return out


def normalise(text):
    """U+00A0 as a space, U+00AD and U+FEFF removed, every run of whitespace one space."""
    text = text.replace("\u00a0", " ").replace("\u00ad", "").replace("\ufeff", "")
    return " ".join(text.split())


def _pattern(expected):
    # A page-number field is "#" in the plain text and the page's number in the office.
    return "".join("(?:#|[0-9]+)" if c == "#" else re.escape(c) for c in expected)


def same_text(expected, actual):
    """Whether the office's text is the tool's, the page-number field aside."""
    return re.fullmatch(_pattern(normalise(expected)), normalise(actual)) is not None


def same_words(expected, actual):
    """As same_text without any whitespace, as a PDF's text is laid out in lines of its own; a
    soft hyphen may show as "-" where it broke a line."""
    expected = expected.replace("\u00a0", " ").replace("\ufeff", "")
    parts = []
    for c in "".join(expected.split()):
        parts.append({"#": "(?:#|[0-9]+)", "\u00ad": "-?"}.get(c) or re.escape(c))
    return re.fullmatch("".join(parts), "".join(actual.split())) is not None


# ---- The office -----------------------------------------------------------------------------


def unpack_extension(folder, package=None):
    """The .oxt unpacked into folder/samna, as the office lays out a bundled extension: the
    folder to name in -env:BUNDLED_EXTENSIONS."""
    target = os.path.join(folder, EXTENSION_FOLDER)
    os.makedirs(target)
    with zipfile.ZipFile(package or oxt()) as z:
        z.extractall(target)
    return folder


class Office:
    """LibreOffice with a profile of its own, given the extensions in `extensions` (a folder of
    unpacked extensions) as bundled ones, or none."""

    def __init__(self, work, extensions=None, env=None, user=None):
        self.work = work
        self.profile = os.path.join(work, "profile")
        self.extensions = extensions
        self.env = env if env is not None else clean_environment()
        self.user = user or []

    def options(self):
        options = ["--headless", "--norestore", "--nologo", f"-env:UserInstallation={file_url(self.profile)}"]
        if self.extensions is not None:
            options.append(f"-env:BUNDLED_EXTENSIONS={file_url(self.extensions)}")
        return options

    def run(self, program, *args):
        """Runs an office program; its exit status is checked, its output given as text."""
        # From the office's own folder: the caller's may be one the office's user cannot enter.
        os.makedirs(self.work, exist_ok=True)
        done = subprocess.run([*self.user, program, *args], capture_output=True, env=self.env, cwd=self.work,
                              timeout=OFFICE_TIMEOUT_SECONDS)
        output = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
        if done.returncode != 0:
            raise AssertionError(f"{program} {' '.join(args)} exited with {done.returncode}:\n{output}")
        return done

    def convert(self, files, target, outdir):
        """soffice --convert-to target: (its standard output, its standard error)."""
        os.makedirs(outdir, exist_ok=True)
        done = self.run("soffice", *self.options(), "--convert-to", target, "--outdir", outdir, *files)
        return done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")

    def log(self):
        """The component's log in the profile, or "" when nothing was logged."""
        path = os.path.join(self.profile, "user", "org.samna.office.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()


class Uno:
    """The office started headless with a UNO pipe, for loading documents as its GUI does."""

    def __init__(self, office):
        self.office = office
        self.pipe = f"samna-test-{os.getpid()}-{id(self)}"
        self.stderr_path = os.path.join(office.work, f"{self.pipe}.stderr")
        self.process = None
        self.desktop = None

    def __enter__(self):
        import uno
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen(
            ["soffice", *self.office.options(), f"--accept=pipe,name={self.pipe};urp;"],
            stdout=subprocess.DEVNULL, stderr=self._stderr, env=self.office.env)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + OFFICE_TIMEOUT_SECONDS
        while True:
            try:
                context = resolver.resolve(f"uno:pipe,name={self.pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise AssertionError(f"the office did not start: {self.stderr()}")
                time.sleep(0.2)
        self.desktop_context = context
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        return self

    def load(self, path, **properties):
        """The document loaded from its URL as the GUI loads it (type detection included)."""
        import uno  # noqa: F401 - makes the UNO types importable
        from com.sun.star.beans import PropertyValue
        arguments = [PropertyValue(Name="Hidden", Value=True)]
        arguments += [PropertyValue(Name=k, Value=v) for k, v in properties.items()]
        return self.desktop.loadComponentFromURL(file_url(path), "_blank", 0, tuple(arguments))

    def load_stream(self, data, **properties):
        """The document loaded from the bytes given as an input stream, with no URL of a file."""
        import uno
        from com.sun.star.beans import PropertyValue
        context = self.desktop_context
        stream = context.ServiceManager.createInstanceWithArgumentsAndContext(
            "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(data),), context)
        arguments = [PropertyValue(Name="Hidden", Value=True), PropertyValue(Name="InputStream", Value=stream)]
        arguments += [PropertyValue(Name=k, Value=v) for k, v in properties.items()]
        return self.desktop.loadComponentFromURL("private:stream", "_blank", 0, tuple(arguments))

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def __exit__(self, *exc):
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:
            pass  # the bridge goes away with the office
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._stderr.close()


def interaction_handler():
    """An XInteractionHandler that counts what the office asks it, where the GUI's handler would
    show a dialog, and aborts (or approves) each request."""
    import unohelper
    import uno
    from com.sun.star.task import XInteractionHandler

    class Asked(unohelper.Base, XInteractionHandler):
        def __init__(self):
            self.requests = 0

        def handle(self, request):
            self.requests += 1
            # The request itself is an exception, which this PyUNO may fail to convert: it is
            # counted, not read.
            for wanted in ("com.sun.star.task.XInteractionAbort", "com.sun.star.task.XInteractionApprove"):
                for continuation in request.getContinuations():
                    if continuation.queryInterface(uno.getTypeByName(wanted)):
                        continuation.select()
                        return

    return Asked()


def filter_name(document):
    """The import filter the office chose for a loaded document."""
    return next((a.Value for a in document.getArgs() if a.Name == "FilterName"), None)


def paragraphs(document):
    """The loaded document's paragraphs (tables aside), each as its text and its left, right and
    first-line indents in 1/100 mm."""
    found = []
    enumeration = document.Text.createEnumeration()
    while enumeration.hasMoreElements():
        p = enumeration.nextElement()
        if not p.supportsService("com.sun.star.text.Paragraph"):
            continue
        found.append((p.getString(), p.ParaLeftMargin, p.ParaRightMargin, p.ParaFirstLineIndent))
    return found


def scratch(prefix):
    return tempfile.mkdtemp(prefix=prefix)
