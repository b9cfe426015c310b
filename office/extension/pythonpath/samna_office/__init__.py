# SPDX-License-Identifier: BSD-2-Clause
"""The office side of samna: the type detection and the import filter of the extension that lets
LibreOffice open Samna documents, over the project's Python package (samna) and its core.

The names below are the ones the extension's configuration data uses too (Types.xcu, Filter.xcu,
samna.components, Logging.xcu); a test checks that they agree.
"""

# The type the detection claims a document for, and the import filter of that type.
TYPE_NAME = "samna_Document"
FILTER_NAME = "Samna Document"

# The component's two services, each under the name of its implementation.
DETECTION_SERVICE = "org.samna.office.Detection"
IMPORT_SERVICE = "org.samna.office.Import"

# The logger the component writes its warnings and failures to.
LOGGER_NAME = "org.samna.office"
