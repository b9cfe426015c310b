# SPDX-License-Identifier: BSD-2-Clause
# Every install rule of the project: the two libraries with their headers, the samna tool and its
# man page, the pkg-config files and the CMake package, the identification data for file(1) and
# shared-mime-info, and the Python package.
#
# Nothing installed holds the prefix it was configured for: the tool finds the converter core
# through a RUNPATH relative to itself, the core finds the filter beside itself, the pkg-config
# files start from ${pcfiledir}, the CMake package from its own folder and the Python package from
# its own file, so that `cmake --install BUILD --prefix /any/where` works without environment
# variables, and so does a tree moved elsewhere after installing.
#
# A system install (SAMNA_SYSTEM_INSTALL, for a distribution's packages) puts the libraries into
# the loader's own folders instead: the tool carries no RUNPATH and the Python package holds no
# path, both find the converter core by its name through the system's loader, and the pkg-config
# files name the prefix as it is.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where the Python package goes, relative to the prefix (or absolute). The default is the same
# for every Python 3: add <prefix>/lib/python3/site-packages to PYTHONPATH, or give a folder that
# is already on sys.path, such as lib/python3/dist-packages for a Debian /usr install.
set(SAMNA_PYTHON_SITEDIR "lib/python3/site-packages" CACHE STRING
  "Folder the Python package is installed into, relative to the prefix or absolute")
option(SAMNA_SYSTEM_INSTALL
  "Install for the system's own folders: the core is found through the loader, not by a path" OFF)
set(SAMNA_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/samna")
set(SAMNA_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# The relative path from one install folder to another, both given as the install rules give
# them: relative to the prefix (the usual case) or absolute. An empty result means "the same".
function(samna_relative_path out from to)
  if(IS_ABSOLUTE "${from}" OR IS_ABSOLUTE "${to}")
    cmake_path(ABSOLUTE_PATH from BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
    cmake_path(ABSOLUTE_PATH to BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  else()
    set(from "/prefix/${from}")
    set(to "/prefix/${to}")
  endif()
  file(RELATIVE_PATH relative "${from}" "${to}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# ---- The libraries and the tool ------------------------------------------------------------

# The build tree's include folder is for the build only; installed users get the installed one.
# Without the converter (SAMNA_CONVERTER=OFF) the filter and its header are installed alone.
set(samna_installed_libraries samna)
if(TARGET samna_convert)
  list(APPEND samna_installed_libraries samna_convert)
endif()
foreach(target ${samna_installed_libraries})
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")
endforeach()
# Imported as samna::samna (the filter) and samna::convert (the converter core).
if(TARGET samna_convert)
  set_target_properties(samna_convert PROPERTIES EXPORT_NAME convert)
endif()

# The tool loads the core from the library folder of its own prefix, or through the loader alone
# in a system install. The core needs no RUNPATH: it loads the filter by its full path beside
# itself.
samna_relative_path(samna_bin_to_lib "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_LIBDIR}")
if(TARGET samna_cli)
  if(SAMNA_SYSTEM_INSTALL)
    set_target_properties(samna_cli PROPERTIES INSTALL_RPATH "")
  elseif(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(samna_cli PROPERTIES INSTALL_RPATH "${CMAKE_INSTALL_LIBDIR}")
  else()
    set_target_properties(samna_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${samna_bin_to_lib}")
  endif()
  install(TARGETS samna_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  if(EXISTS ${PROJECT_SOURCE_DIR}/convert/cli/samna.1)
    install(FILES ${PROJECT_SOURCE_DIR}/convert/cli/samna.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  endif()
endif()

install(TARGETS ${samna_installed_libraries} EXPORT samnaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/samna/samna.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/samna COMPONENT development)
if(TARGET samna_convert)
  install(FILES ${PROJECT_SOURCE_DIR}/include/samna/convert.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/samna COMPONENT development)
endif()

# ---- pkg-config: samna (the filter, for hosts) and samna-convert (the converter core) ------

samna_relative_path(samna_pc_to_prefix "${SAMNA_PKGCONFIG_DIR}" "")
string(REGEX REPLACE "/$" "" samna_pc_to_prefix "${samna_pc_to_prefix}")
if(IS_ABSOLUTE "${SAMNA_PKGCONFIG_DIR}" OR SAMNA_SYSTEM_INSTALL)
  set(SAMNA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  set(SAMNA_PC_PREFIX "\${pcfiledir}/${samna_pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(SAMNA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(SAMNA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(samna_pc_files samna)
if(TARGET samna_convert)
  list(APPEND samna_pc_files samna-convert)
endif()
foreach(pc ${samna_pc_files})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc
    DESTINATION ${SAMNA_PKGCONFIG_DIR} COMPONENT development)
endforeach()

# ---- The CMake package: find_package(samna) -------------------------------------------------

install(EXPORT samnaTargets NAMESPACE samna:: DESTINATION ${SAMNA_CMAKE_PACKAGE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/samnaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/samnaConfig.cmake
  INSTALL_DESTINATION ${SAMNA_CMAKE_PACKAGE_DIR}
)
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/samnaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/samnaConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/samnaConfigVersion.cmake
  DESTINATION ${SAMNA_CMAKE_PACKAGE_DIR} COMPONENT development)

# ---- Identification: a magic file for file(1), a shared-mime-info package -------------------

if(EXISTS ${PROJECT_SOURCE_DIR}/data/samna.magic)
  install(FILES ${PROJECT_SOURCE_DIR}/data/samna.magic
    DESTINATION ${CMAKE_INSTALL_DATADIR}/samna COMPONENT runtime)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/data/samna-mime.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/data/samna-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME samna.xml COMPONENT runtime)
endif()

# ---- The Python package ---------------------------------------------------------------------

# The package finds the core through the path from its own folder to the library folder, written
# into it here as _installed.py; see python/samna/_library.py for the whole search order. A system
# install writes no such file: the package then loads the core through the system's loader.
if(TARGET samna_convert AND EXISTS ${PROJECT_SOURCE_DIR}/python/samna/__init__.py)
  samna_relative_path(samna_package_to_lib "${SAMNA_PYTHON_SITEDIR}/samna" "${CMAKE_INSTALL_LIBDIR}")
  if(IS_ABSOLUTE "${SAMNA_PYTHON_SITEDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
      OUTPUT_VARIABLE samna_package_to_lib)
  endif()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python/_installed.py CONTENT
"# Written by cmake --install: where the converter core lies, from this package's folder.
LIBRARY_FOLDER = \"${samna_package_to_lib}\"
" @ONLY)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/samna
    DESTINATION ${SAMNA_PYTHON_SITEDIR} COMPONENT python
    FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE PATTERN "_lib" EXCLUDE)
  if(NOT SAMNA_SYSTEM_INSTALL)
    install(FILES ${PROJECT_BINARY_DIR}/python/_installed.py
      DESTINATION ${SAMNA_PYTHON_SITEDIR}/samna COMPONENT python)
  endif()
endif()

# ---- The LibreOffice extension --------------------------------------------------------------

# samna.oxt bundles the Python package and both libraries (office/, built with them). For a
# distribution, the install component office (not part of a plain install: cmake --install BUILD
# --component office) lays the extension out unpacked, without the bundled package, in the folder
# the packager names, the office's share/extensions/NAME/ as distributions ship extensions. There
# the component imports the package installed by the component python: _installed.py gives the
# path from the extension's folder to the package's, as the package's own file does for the core;
# a system install writes none, and the package comes from sys.path.
if(TARGET samna_convert AND EXISTS ${PROJECT_SOURCE_DIR}/office/CMakeLists.txt)
  set(SAMNA_OFFICE_EXTENSION_DIR "lib/libreoffice/share/extensions/samna" CACHE STRING
    "Folder the install component office lays the extension out in, relative to the prefix or absolute")
  add_subdirectory(${PROJECT_SOURCE_DIR}/office ${PROJECT_BINARY_DIR}/office)
  install(DIRECTORY ${SAMNA_OXT_LAYOUT}/ DESTINATION ${SAMNA_OFFICE_EXTENSION_DIR}
    COMPONENT office EXCLUDE_FROM_ALL
    REGEX "/pythonpath/samna(/.*)?$" EXCLUDE)
  if(NOT SAMNA_SYSTEM_INSTALL)
    samna_relative_path(samna_extension_to_package "${SAMNA_OFFICE_EXTENSION_DIR}" "${SAMNA_PYTHON_SITEDIR}")
    if(IS_ABSOLUTE "${SAMNA_OFFICE_EXTENSION_DIR}" OR IS_ABSOLUTE "${SAMNA_PYTHON_SITEDIR}")
      cmake_path(ABSOLUTE_PATH SAMNA_PYTHON_SITEDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
        OUTPUT_VARIABLE samna_extension_to_package)
    endif()
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/office/_installed.py CONTENT
"# Written by cmake --install: where the Python package samna lies, from the extension's folder.
PACKAGE_FOLDER = \"${samna_extension_to_package}\"
" @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/office/_installed.py
      DESTINATION ${SAMNA_OFFICE_EXTENSION_DIR}/pythonpath/samna_office COMPONENT office EXCLUDE_FROM_ALL)
  endif()
endif()
