// SPDX-License-Identifier: BSD-2-Clause
// The small Python program that keeps LibreOffice running for a converter and has it export one
// document after another, through the Python binding of its component model (python3-uno).
//
// Run as: python3 -I -c <program> SOFFICE PROFILE_URL PIPE_NAME, its standard input and output a
// channel of JSON lines, its standard error LibreOffice's log. It starts LibreOffice headless
// with the profile, listening on the named pipe, connects, and says
//   {"ready": true}                          ready for documents, or
//   {"unavailable": "...", "status": N}      no LibreOffice to keep running (N: how it ended, as
//                                            Popen.returncode gives it, or null)
// then answers each {"odt": path, "pdf": path} with
//   {"ok": true}                             the PDF is written, or
//   {"error": "...", "status": N}            none was: LibreOffice's word for why, and how it
//                                            ended if it did (it is then stopped)
// It ends after a failure, and when a document cannot be closed after its PDF was told of; the end
// of its input ends LibreOffice and the program; and when the converter that started it is gone
// (killed in the middle of an export too), it ends LibreOffice, removes the profile folder and
// ends itself within a second or so.
// LibreOffice exports as --convert-to with writer_pdf_Export and SelectPdfVersion 2 does: the same
// PDF/A-2b.
#pragma once

namespace samna::convert {

inline constexpr const char *kPdfDriverProgram = R"PY(
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except ImportError as e:
    print(json.dumps({"unavailable": "no python3-uno (%s)" % e, "status": None}), flush=True)
    sys.exit(0)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


soffice, profile, pipe = sys.argv[1:4]
profile_folder = uno.fileUrlToSystemPath(profile)
parent = os.getppid()


def say(**answer):
    try:
        print(json.dumps(answer), flush=True)
    except OSError:
        # The converter is gone: watch_parent ends LibreOffice and this program.
        time.sleep(60)
        os._exit(0)


def end_group_but_this():
    me, group = os.getpid(), os.getpgid(0)
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != me:
            try:
                if os.getpgid(int(entry)) == group:
                    os.kill(int(entry), signal.SIGKILL)
            except OSError:
                pass


def watch_parent():
    # The converter that started this program is gone (killed, or ended without closing its
    # end): LibreOffice, of this program's process group, goes too, whatever it is doing, and
    # the profile folder the converter would have removed, which holds LibreOffice's temporary
    # files too, goes with it.
    while os.getppid() == parent:
        time.sleep(0.25)
    end_group_but_this()
    try:
        office.wait(timeout=5)
    except Exception:
        pass
    shutil.rmtree(profile_folder, ignore_errors=True)
    os._exit(0)


url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
office = subprocess.Popen(
    [soffice, "--headless", "--invisible", "--nocrashreport", "--nodefault", "--nologo",
     "--nofirststartwizard", "--norestore", "-env:UserInstallation=" + profile,
     "--accept=pipe,name=%s;urp;" % pipe],
    stdin=subprocess.DEVNULL, stdout=sys.stderr, stderr=sys.stderr,
    env=dict(os.environ, TMPDIR=profile_folder))
threading.Thread(target=watch_parent, daemon=True).start()
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
while True:
    try:
        context = resolver.resolve(url)
        break
    except NoConnectException:
        if office.poll() is not None:
            say(unavailable="LibreOffice ended before it took documents", status=office.returncode)
            sys.exit(0)
        time.sleep(0.02)
desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
load = (prop("Hidden", True), prop("ReadOnly", True))
pdfa = uno.Any("[]com.sun.star.beans.PropertyValue", (prop("SelectPdfVersion", 2),))
store = (prop("FilterName", "writer_pdf_Export"), prop("FilterData", pdfa), prop("Overwrite", True))
say(ready=True)

for line in sys.stdin:
    request = json.loads(line)
    document = None
    try:
        document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(request["odt"]), "_blank", 0, load)
        if document is None:
            raise RuntimeError("source file could not be loaded")
        document.storeToURL(uno.systemPathToFileUrl(request["pdf"]), store)
        say(ok=True)
    except Exception as e:
        try:
            office.wait(timeout=0.2)
        except subprocess.TimeoutExpired:
            pass
        say(error=getattr(e, "Message", "") or str(e) or type(e).__name__, status=office.returncode)
        sys.exit(0)
    # Closed once the PDF is told of: a long document takes a while to take down. A LibreOffice
    # that cannot close it is not trusted with the next: the program ends.
    try:
        document.close(True)
    except Exception:
        sys.exit(0)

try:
    desktop.terminate()
    office.wait(timeout=10)
except Exception:
    office.kill()
# The input ended because the converter was killed: nobody else removes the profile.
if os.getppid() != parent:
    shutil.rmtree(profile_folder, ignore_errors=True)
)PY";

}  // namespace samna::convert
