# SPDX-License-Identifier: BSD-2-Clause
"""A document's input stream converted by the core into flat OpenDocument text."""

import io
import os

from . import core, streams

# The core's format of the same document as its ODT, in one XML file.
FLAT_FORMAT = "fodt"


class Refused(Exception):
    """The document cannot be imported; str() is the message for the user, naming it."""


def _screened(samna, converter, descriptor, name):
    """Refuses a file the core rates no Samna document, or cannot read."""
    confidence, result = converter.screen(descriptor, name=name)
    if confidence is None:
        raise Refused(str(result.error()))
    if confidence == "no":
        raise Refused(f"{name}: {samna.report_reasons()['not-samna']}")


def flat_document(stream, name):
    """The document of the stream as flat OpenDocument text: (its UTF-8 bytes, the conversion,
    whose warnings tell what was wrong with a damaged document). Raises Refused for a document the
    core refuses or cannot read, and for a core or filter that cannot be loaded."""
    try:
        samna, converter = core.converter()
    except core.Unavailable as e:
        raise Refused(str(e)) from e
    descriptor = None
    try:
        descriptor = streams.copy_to_file(stream)
        _screened(samna, converter, descriptor, name)
        output = io.BytesIO()
        conversion = converter.conversion(descriptor, FLAT_FORMAT, name=name, output=output)
        conversion.check()
        return output.getvalue(), conversion
    except samna.SamnaError as e:
        raise Refused(str(e)) from e
    finally:
        if descriptor is not None:
            os.close(descriptor)
        converter.close()
