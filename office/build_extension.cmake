# SPDX-License-Identifier: BSD-2-Clause
# Lays out the extension in LAYOUT and packs it into OXT (see CMakeLists.txt for the arguments):
# cmake -DSOURCE=... -DLAYOUT=... -DOXT=... -DVERSION=... -DIDENTIFIER=... -DLICENSE=...
#       -DPACKAGE=... -DCORE=... -DCORE_NAME=... -DFILTER=... -DFILTER_NAME=... -DSTRIP=...
#       -P build_extension.cmake
file(REMOVE_RECURSE "${LAYOUT}")
file(MAKE_DIRECTORY "${LAYOUT}")

# The extension's own files, but the template of description.xml and what Python leaves behind.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file ${sources})
  if(file MATCHES "(^|/)__pycache__/|\\.pyc$|\\.in$")
    continue()
  endif()
  get_filename_component(folder "${LAYOUT}/${file}" DIRECTORY)
  file(COPY "${SOURCE}/${file}" DESTINATION "${folder}")
endforeach()
set(PROJECT_VERSION "${VERSION}")
set(SAMNA_OXT_IDENTIFIER "${IDENTIFIER}")
configure_file("${SOURCE}/description.xml.in" "${LAYOUT}/description.xml" @ONLY)
configure_file("${LICENSE}" "${LAYOUT}/LICENSE" COPYONLY)

# The Python package as pip bundles it: its modules, and the libraries in _lib under their
# sonames (the core loads the filter beside itself). No _installed.py: the package finds _lib.
file(GLOB modules "${PACKAGE}/*.py")
list(FILTER modules EXCLUDE REGEX "/_installed\\.py$")
file(COPY ${modules} DESTINATION "${LAYOUT}/pythonpath/samna")
file(MAKE_DIRECTORY "${LAYOUT}/pythonpath/samna/_lib")
foreach(pair "${CORE}|${CORE_NAME}" "${FILTER}|${FILTER_NAME}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 library)
  list(GET pair 1 name)
  execute_process(COMMAND "${STRIP}" --strip-unneeded -o "${LAYOUT}/pythonpath/samna/_lib/${name}" "${library}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${STRIP} could not strip ${library}")
  endif()
endforeach()

# The package: every file, in a fixed order and with a fixed modification time.
file(GLOB_RECURSE entries RELATIVE "${LAYOUT}" "${LAYOUT}/*")
list(SORT entries)
file(REMOVE "${OXT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OXT}" --format=zip "--mtime=2000-01-01 00:00:00 UTC" -- ${entries}
  WORKING_DIRECTORY "${LAYOUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot pack ${OXT}")
endif()
