# SPDX-License-Identifier: BSD-2-Clause
"""XServiceInfo for the component's classes: one implementation, one service of the same name."""

from com.sun.star.lang import XServiceInfo


class ServiceInfo(XServiceInfo):
    """Mixed into a UNO class whose SERVICE names its implementation and its one service."""

    SERVICE = ""

    def getImplementationName(self):  # noqa: N802 - the UNO interface's name
        return self.SERVICE

    def supportsService(self, name):  # noqa: N802
        return name == self.SERVICE

    def getSupportedServiceNames(self):  # noqa: N802
        return (self.SERVICE,)
