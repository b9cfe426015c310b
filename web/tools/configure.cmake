# SPDX-License-Identifier: BSD-2-Clause
# cmake -DIN=FILE.in -DOUT=FILE -DVERSION=x.y.z -P configure.cmake: @VERSION@ replaced.
configure_file(${IN} ${OUT} @ONLY)
