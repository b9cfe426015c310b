# SPDX-License-Identifier: BSD-2-Clause
"""The import: the document's input stream converted by the core to flat OpenDocument text and
parsed into the handler the XML filter adaptor gives (Writer's OpenDocument importer).

A document the core refuses, one it cannot read and a core or filter that cannot be loaded make
the import fail: the office shows its own load error, and the message goes to standard error and
the office's log. A damaged document is imported with the text it has, its warnings sent there.
"""

import unohelper
from com.sun.star.xml import XImportFilter

from . import IMPORT_SERVICE
from .conversion import Refused, flat_document
from .media import Media
from .parsing import parse_into
from .report import Report
from .service import ServiceInfo


class Import(unohelper.Base, ServiceInfo, XImportFilter):
    SERVICE = IMPORT_SERVICE

    def __init__(self, context):
        self._context = context

    def importer(self, descriptor, handler, user_data):
        """True once the document is in the handler; False, with the reason reported, when it
        cannot be imported."""
        media = Media(descriptor)
        report = Report(self._context, media.name)
        if media.stream is None:
            report.failure("the office gave no input stream")
            return False
        try:
            document, conversion = flat_document(media.stream, media.name)
        except Refused as e:
            report.failure(str(e))
            return False
        except Exception as e:
            report.failure(f"cannot be converted: {type(e).__name__}: {e}")
            return False
        report.warnings(conversion.warnings, conversion.warnings_dropped)
        try:
            parse_into(self._context, document, handler, media.url)
        except Exception as e:
            report.failure(f"the office cannot read the converted document: {type(e).__name__}: {e}")
            return False
        return True
