# SPDX-License-Identifier: BSD-2-Clause
"""The type detection: claims a file for the Samna type by its signature and the core's
screening, whatever its name.

A file without the signature is declined at once, without loading anything. A file with it is
screened by the core: one it rates no Samna document is declined, so that the office goes on to
its other types as it does for any file. When the core cannot be loaded, a file with the
signature is still claimed: the import then tells the user what is missing, where the office
would otherwise show the bytes as text.
"""

import os

import unohelper
from com.sun.star.document import XExtendedFilterDetection

from . import DETECTION_SERVICE, TYPE_NAME, core, streams
from .media import Media
from .report import Report
from .service import ServiceInfo

# The first two bytes of a document: the signature word 0x531A of the first IndexBlock.
SIGNATURE = b"\x1a\x53"
# Screening reads the first IndexBlock and the first byte of the block its first used entry
# names; an entry is a signed 16-bit block number of 512-byte blocks, so nothing past these
# bytes decides it, however long the file: the rest is not copied for it.
SCREENED_BYTES = (0x7FFF + 1) * 512


def _screened_as_samna(stream, name):
    """Whether the core's screening rates the stream a possible Samna document; raises
    core.Unavailable when the core cannot be loaded."""
    _, converter = core.converter()
    descriptor = None
    try:
        descriptor = streams.copy_to_file(stream, SCREENED_BYTES)
        confidence, _ = converter.screen(descriptor, name=name)
        return confidence is not None and confidence != "no"
    finally:
        if descriptor is not None:
            os.close(descriptor)
        converter.close()


def claims(stream, name):
    """Whether the detection claims the stream for the Samna type."""
    if stream is None or streams.head(stream, len(SIGNATURE)) != SIGNATURE:
        return False
    try:
        return _screened_as_samna(stream, name)
    except core.Unavailable:
        return True


class Detection(unohelper.Base, ServiceInfo, XExtendedFilterDetection):
    SERVICE = DETECTION_SERVICE

    def __init__(self, context):
        self._context = context

    def detect(self, descriptor):
        """The type name for a Samna document, else "" (the descriptor is given back as it
        came: an in-out argument)."""
        media = Media(descriptor)
        try:
            claimed = claims(media.stream, media.name)
        except Exception as e:  # a stream that fails to read: the file is left to the other types
            Report(self._context, media.name).warning(f"cannot be read for detection: {e}")
            claimed = False
        return (TYPE_NAME if claimed else ""), descriptor
