# SPDX-License-Identifier: BSD-2-Clause
"""A flat OpenDocument text parsed into the document handler the office's import gives."""

import uno

from . import streams

PARSER = "com.sun.star.xml.sax.Parser"


def parse_into(context, document, handler, url):
    """Parses the document (the UTF-8 bytes of a flat OpenDocument text) into the handler, an
    com.sun.star.xml.sax.XDocumentHandler; raises the parser's exception when it fails."""
    parser = context.ServiceManager.createInstanceWithContext(PARSER, context)
    source = uno.createUnoStruct("com.sun.star.xml.sax.InputSource")
    source.aInputStream = streams.input_stream(context, document)
    source.sSystemId = url
    parser.setDocumentHandler(handler)
    parser.parseStream(source)
