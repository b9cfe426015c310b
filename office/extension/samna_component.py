# SPDX-License-Identifier: BSD-2-Clause
"""The extension's Python component: the type detection and the import filter of Samna documents
(their code is the package samna_office in the pythonpath folder beside this file, which the
office's Python loader puts on sys.path)."""

import unohelper

from samna_office import DETECTION_SERVICE, IMPORT_SERVICE
from samna_office.detection import Detection
from samna_office.importer import Import

g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(Detection, DETECTION_SERVICE, (DETECTION_SERVICE,))
g_ImplementationHelper.addImplementation(Import, IMPORT_SERVICE, (IMPORT_SERVICE,))
