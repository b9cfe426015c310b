# SPDX-License-Identifier: BSD-2-Clause
# The charset tables of a build without iconv, written at build time from glibc's iconv by
# web/tools/charset_tables.py: SAMNA_CHARSET_TABLES_DIR holds charset_tables.inc, which the
# target samna_charset_tables makes.
find_program(SAMNA_PYTHON3 NAMES python3 PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(SAMNA_ICONV iconv PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(SAMNA_CHARSET_TABLES_DIR ${PROJECT_BINARY_DIR}/charset_tables)
add_custom_command(
  OUTPUT ${SAMNA_CHARSET_TABLES_DIR}/charset_tables.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMNA_CHARSET_TABLES_DIR}
  COMMAND ${SAMNA_PYTHON3} ${PROJECT_SOURCE_DIR}/web/tools/charset_tables.py ${SAMNA_CHARSET_TABLES_DIR}/charset_tables.inc
  DEPENDS ${PROJECT_SOURCE_DIR}/web/tools/charset_tables.py
  COMMENT "Charset tables from glibc's iconv"
  VERBATIM)
add_custom_target(samna_charset_tables DEPENDS ${SAMNA_CHARSET_TABLES_DIR}/charset_tables.inc)
