# SPDX-License-Identifier: BSD-2-Clause
"""The converters of the module's functions: one per thread for each charset and filter, as a
converter does one call at a time."""

import threading

from ._converter import Converter

_local = threading.local()


def converter(charset, filter):  # noqa: A002 - the tool's option name
    cache = getattr(_local, "converters", None)
    if cache is None:
        cache = _local.converters = {}
    key = (charset, filter)
    found = cache.get(key)
    if found is None or found.closed:
        found = cache[key] = Converter(charset=charset, filter=filter)
    return found
