# SPDX-License-Identifier: BSD-2-Clause
"""The media descriptor the office hands to a detection or an import: the document's input
stream, its URL, and the name messages give it."""

import urllib.parse


class Media:
    """A media descriptor (a sequence of PropertyValue) read once into a dict."""

    def __init__(self, descriptor):
        self.properties = {p.Name: p.Value for p in descriptor or ()}

    @property
    def stream(self):
        """The document's com.sun.star.io.XInputStream, or None."""
        return self.properties.get("InputStream")

    @property
    def url(self):
        return self.properties.get("URL") or ""

    @property
    def name(self):
        """The document as messages name it: the path of a file: URL, else the URL itself."""
        url = self.url
        if url.startswith("file://"):
            return urllib.parse.unquote(urllib.parse.urlsplit(url).path)
        return url or "the document"
