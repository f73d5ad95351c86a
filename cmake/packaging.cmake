# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Installation, the CMake package configuration for find_package(logtable),
# a pkg-config file, and CPack.
#
# cmake --install puts the program in bin/; the library, every public
# header (under include/logtable/), the CMake package and logtable.pc
# (component development; a shared library's file and SONAME link are
# the component library); the man page (documentation); README.md,
# LICENSE, NEWS.md and the SPDX document logtable.spdx under
# share/doc/logtable (notes). Every path in them is relative, so a moved
# prefix still works. Nothing is stripped unless asked (cmake --install
# --strip); the packages are (CPACK_STRIP_FILES).
#
# The packages:
#   static program (Linux)    logtable-VERSION-linux-ARCH.tar.gz: the
#                             program, README, licence, release notes, man
#                             page, the notices of the runtime libraries
#                             inside it, with their licence texts, and its
#                             SPDX document
#   dynamic program (Linux)   logtable_VERSION-REVISION_ARCH.deb, the Debian
#                             way: Depends from dpkg-shlibdeps, man page,
#                             copyright and changelog in /usr/share/doc; and
#                             liblogtable-dev_VERSION-REVISION_ARCH.deb: the
#                             library, headers, logtable.pc, CMake package;
#                             with the library shared, its own package
#                             between them, named after its SONAME. With
#                             LOGTABLE_PACKAGE_GENERATOR=RPM (or cpack -G
#                             RPM), the same split as RPMs: logtable,
#                             logtable-libs, logtable-devel
#   Windows                   logtable-VERSION-win64.zip: the program
#                             (and its DLL when the library is shared),
#                             README, licence, runtime notices, SPDX
#                             document; and logtable-dev-VERSION-win64.zip:
#                             headers, the library, logtable.pc, CMake
#                             package, README, licence
# The Debian files (copyright, changelog.Debian.gz, the lintian overrides)
# and the RPM ones (the licences in /usr/share/licenses) are components of
# their own that only their packages pack: no other install writes them. cpack puts each package in packages/ with a .sha256 beside
# it, and stages them in cpack/. Modes in the packages are 0755 for folders
# and programs and 0644 for the rest, whatever the builder's umask. With
# SOURCE_DATE_EPOCH unset, the packages take their time stamps from the
# last commit, so that two checkouts give the same bytes.
#
# project(VERSION) is the one place the version is written. NEWS.md must
# have an entry for it, and so must packaging/debian/changelog where the
# .deb is made (its first entry also gives the Debian revision): a version
# without one stops the configuration.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LOGTABLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)
set(LOGTABLE_HOMEPAGE https://example.org/logtable)
# The time the packages and their documents are dated with.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE LOGTABLE_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(LOGTABLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/logtable)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# ---- the library, for developers

# A shared library's file and SONAME link are the component library (a
# package of their own where a distribution splits them); the link a build
# finds it by goes with the rest for developers. The
# headers are found as "utils/system/log_model.hpp" (include/logtable/) and
# as <logtable/utils/system/log_model.hpp> (include/), the name to use
# beside files of one's own called utils/...
install(TARGETS logtable_library EXPORT logtableTargets
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/logtable
    COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/include/utils/version.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/logtable/utils
  COMPONENT development)
install(EXPORT logtableTargets NAMESPACE logtable::
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/logtableConfig.cmake.in
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  INSTALL_DESTINATION ${LOGTABLE_CMAKE_DIR})
# Before 1.0 a minor release may break callers.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(compatibility SameMinorVersion)
else()
  set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  COMPATIBILITY ${compatibility})

# logtable.pc finds the prefix from its own folder, however deep LIBDIR is
# (lib/x86_64-linux-gnu on Debian); absolute folders stay as they are.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(LOGTABLE_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(LOGTABLE_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(LOGTABLE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(LOGTABLE_PC_PREFIX "\${pcfiledir}/${up}")
endif()
# The run-time libraries the library's hardening needs (libssp on Windows).
set(LOGTABLE_PC_LIBS "")
foreach(lib IN LISTS LOGTABLE_RUNTIME_LIBS)
  string(APPEND LOGTABLE_PC_LIBS " -l${lib}")
endforeach()
configure_file(cmake/logtable.pc.in ${PROJECT_BINARY_DIR}/logtable.pc @ONLY)
install(FILES
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  ${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/logtable.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# ---- the program and its documentation

if(NOT LOGTABLE_PROGRAM)
  return()
endif()

install(TARGETS logtable
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# logtable-align and its manual page are a component, and a package, of
# their own.
if(LOGTABLE_ALIGN)
  install(TARGETS logtable-align
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT align)
endif()

# ---- one version

# Fails unless a line of file matches regex, the entry for this version.
function(logtable_require_entry file regex what)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${file} entries REGEX "${regex}")
  if(NOT entries)
    message(FATAL_ERROR "${file} has no entry for version "
      "${PROJECT_VERSION}, the version in project(): add ${what} to it")
  endif()
endfunction()

string(REPLACE "." "\\." version_regex "${PROJECT_VERSION}")
logtable_require_entry(NEWS.md "^## ${version_regex}( |$)"
  "a section '## ${PROJECT_VERSION}' with the release notes")

# Compressed as Debian wants it: best, and with no name or time inside.
function(logtable_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

configure_file(doc/logtable.1.in ${PROJECT_BINARY_DIR}/logtable.1 @ONLY)
configure_file(doc/logtable-align.1.in ${PROJECT_BINARY_DIR}/logtable-align.1
  @ONLY)
set(docs "")
if(NOT WIN32)
  set(man ${PROJECT_BINARY_DIR}/logtable.1.gz)
  logtable_gzip(${PROJECT_BINARY_DIR}/logtable.1 ${man})
  list(APPEND docs ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT documentation)
  if(LOGTABLE_ALIGN)
    set(align_man ${PROJECT_BINARY_DIR}/logtable-align.1.gz)
    logtable_gzip(${PROJECT_BINARY_DIR}/logtable-align.1 ${align_man})
    list(APPEND docs ${align_man})
    install(FILES ${align_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT align)
  endif()
endif()

# A static program carries its runtime libraries: it ships their notices.
# Every artefact carries an SPDX document of what it holds (logtable.spdx,
# beside the notes): for a static program, the runtimes inside it too.
include(cmake/runtime_notices.cmake)
set(spdx ${PROJECT_BINARY_DIR}/logtable.spdx)
if(WIN32 OR LOGTABLE_STATIC)
  set(notices ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  if(WIN32)
    logtable_runtime_facts(libstdc++.a libgcc.a libgcc_eh.a
      libwinpthread.a libmingw32.a libmingwex.a libmsvcrt.a libssp.a)
  else()
    logtable_runtime_facts(libc.a libstdc++.a libgcc.a libgcc_eh.a)
  endif()
  logtable_runtime_notices(${notices})
  if(WIN32)
    set(artefact logtable-${PROJECT_VERSION}-win64)
  else()
    set(artefact logtable-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  endif()
  logtable_spdx_document(${spdx} ${artefact} RUNTIMES)
else()
  logtable_spdx_document(${spdx} logtable-${PROJECT_VERSION})
endif()
# The library alone, for the development packages.
set(spdx_library ${PROJECT_BINARY_DIR}/spdx-library/logtable.spdx)
logtable_spdx_document(${spdx_library} logtable-library-${PROJECT_VERSION})

# The notes (the .deb has the Debian files in their place).
if(WIN32)
  install(FILES README.md LICENSE ${notices} ${spdx} DESTINATION .
    COMPONENT notes)
  # The development zip's own copy (EXCLUDE_FROM_ALL: a plain install
  # writes them once), beside the program zip's in the same folder.
  install(FILES README.md LICENSE DESTINATION . COMPONENT dev-notes
    EXCLUDE_FROM_ALL)
  install(FILES ${spdx_library} DESTINATION . RENAME logtable-dev.spdx
    COMPONENT dev-notes EXCLUDE_FROM_ALL)
else()
  install(FILES README.md LICENSE NEWS.md ${notices} ${spdx}
    DESTINATION ${LOGTABLE_DOC_DIR} COMPONENT notes)
endif()

# The Debian files, for the .deb alone (EXCLUDE_FROM_ALL: an install of
# every component leaves them out). The Debian revision is that of the
# changelog's first entry, which must be for this version. The packages
# are logtable (the program), liblogtable-dev (the library for developers)
# and, when the library is shared, a package of its own named after its
# SONAME, as Debian Policy 8.1 names it: liblogtable0.4 for
# liblogtable.so.0.4.
if(NOT WIN32 AND NOT LOGTABLE_STATIC)
  file(READ packaging/debian/changelog entries)
  string(REGEX MATCH "^[^\n]*" first "${entries}")
  if(NOT first MATCHES "^logtable \\(${version_regex}-([0-9]+)\\)")
    message(FATAL_ERROR "packaging/debian/changelog begins with '${first}', "
      "not an entry for version ${PROJECT_VERSION}, the version in "
      "project(): add an entry 'logtable (${PROJECT_VERSION}-1)' at its top")
  endif()
  set(LOGTABLE_DEBIAN_REVISION ${CMAKE_MATCH_1})
  set(LOGTABLE_DEBIAN_LIBRARY
      liblogtable${LOGTABLE_SOVERSION})
  set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
  logtable_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                ${changelog})
  list(APPEND docs ${changelog})
  # Each package has its own copyright and changelog, and the library its
  # lintian overrides, the ones a debhelper build of packaging/debian
  # installs too (where a package has a file of overrides).
  set(debian_packages program:logtable dev:liblogtable-dev)
  if(LOGTABLE_ALIGN)
    list(APPEND debian_packages align:logtable-align)
  endif()
  if(LOGTABLE_SHARED)
    list(APPEND debian_packages library:${LOGTABLE_DEBIAN_LIBRARY})
  endif()
  foreach(entry IN LISTS debian_packages)
    string(REGEX REPLACE ":.*" "" group "${entry}")
    string(REGEX REPLACE ".*:" "" package "${entry}")
    set(overrides ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides)
    set(text "")
    if(EXISTS ${overrides})
      file(READ ${overrides} text)
    else()
      set(overrides "")
    endif()
    if(group STREQUAL "library")
      # CPack writes an ldconfig call into the postinst and postrm of any
      # package with a library in /usr/lib, unless the package brings
      # scripts of its own; the package also has the ldconfig trigger
      # that debhelper would give it, which is what lintian asks for.
      string(APPEND text "\
# CPack's own postinst and postrm run ldconfig, as the trigger does: once
# more, and harmless.
maintscript-calls-ldconfig [postinst]
maintscript-calls-ldconfig [postrm]
")
      set(overrides ${PROJECT_BINARY_DIR}/debian/${package}.lintian-overrides)
      file(WRITE ${overrides} "${text}")
    endif()
    if(group STREQUAL "program" OR group STREQUAL "align")
      set(document ${spdx})
    else()
      set(document ${spdx_library})
    endif()
    install(FILES packaging/debian/copyright ${changelog} ${document}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
      COMPONENT debian-${group} EXCLUDE_FROM_ALL)
    if(overrides)
      install(FILES ${overrides}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${package} COMPONENT debian-${group} EXCLUDE_FROM_ALL)
    endif()
  endforeach()
endif()
if(docs)
  add_custom_target(logtable_docs ALL DEPENDS ${docs})
endif()

# ---- packages

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(LOGTABLE_MAINTAINER "The logtable developers <logtable@example.org>"
    CACHE STRING "The Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME logtable)
set(CPACK_PACKAGE_VENDOR "The logtable developers")
set(CPACK_PACKAGE_HOMEPAGE_URL ${LOGTABLE_HOMEPAGE})
set(LOGTABLE_SUMMARY "print one log entry as an aligned two-row table")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${LOGTABLE_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION
    "logtable prints one informational log entry, Hello World, on standard
output as an aligned two-row table: a header row and an INFO row, the first
column padded to a common width and a bar between the columns. It reads no
arguments, environment or input, writes nothing else, and exits with status
0 even when standard output cannot be written.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_ALL program documentation notes)
if(LOGTABLE_ALIGN)
  list(APPEND CPACK_COMPONENTS_ALL align)
endif()
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
# Staged in cpack/; the artefacts and their checksums go to packages/, with
# modes made independent of the umask first.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/cpack)
set(LOGTABLE_PACKAGES_DIR ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_publish.cmake)

if(WIN32)
  # Two zips: the program's (with the DLL, when the library is shared),
  # and the development one, for a mingw-w64 program that links the
  # library: headers, the static or import library, the CMake package
  # and logtable.pc. Both unpack into one folder, logtable-VERSION-win64,
  # the second adding include/ and lib/ to the first.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL program library notes development dev-notes)
  if(LOGTABLE_ALIGN)
    list(APPEND CPACK_COMPONENTS_ALL align)
  endif()
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  foreach(component PROGRAM LIBRARY NOTES ALIGN)
    set(CPACK_COMPONENT_${component}_GROUP program)
  endforeach()
  foreach(component DEVELOPMENT DEV-NOTES)
    set(CPACK_COMPONENT_${component}_GROUP dev)
  endforeach()
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME logtable-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_DEV_FILE_NAME logtable-dev-${PROJECT_VERSION}-win64)
elseif(LOGTABLE_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(LOGTABLE_PACKAGE_GENERATOR DEB CACHE STRING
    "The packages cpack makes of a dynamic Linux build: DEB or RPM")
  set_property(CACHE LOGTABLE_PACKAGE_GENERATOR PROPERTY STRINGS DEB RPM)
  set(CPACK_GENERATOR ${LOGTABLE_PACKAGE_GENERATOR})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${LOGTABLE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LOGTABLE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian's name for the architecture built for, which a cross build does
  # not share with the machine it runs on.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
  # The packages, each with its Debian files; the library's appears when
  # it is shared.
  set(CPACK_COMPONENTS_ALL program documentation debian-program development
    debian-dev)
  if(LOGTABLE_ALIGN)
    list(APPEND CPACK_COMPONENTS_ALL align debian-align)
    foreach(component ALIGN DEBIAN-ALIGN)
      set(CPACK_COMPONENT_${component}_GROUP align)
    endforeach()
  endif()
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  foreach(component PROGRAM DOCUMENTATION DEBIAN-PROGRAM)
    set(CPACK_COMPONENT_${component}_GROUP program)
  endforeach()
  foreach(component DEVELOPMENT DEBIAN-DEV)
    set(CPACK_COMPONENT_${component}_GROUP dev)
  endforeach()
  set(deb_version ${PROJECT_VERSION}-${LOGTABLE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME logtable)
  # Each package's synopsis is the first line of its description. CPackDeb
  # puts the summary before it unless the summary is CPack's own default,
  # which it then leaves out.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "${CMAKE_PROJECT_NAME} built using CMake")
  set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "${LOGTABLE_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  set(align_description
    "logtable-align aligns the tab-separated columns of files, or of its
standard input, on standard output: elastic tab stops, each column as wide
as its widest cell in each run of lines that have it. Widths are counted in
the columns a terminal shows the text in, and the escape sequences of
colours and links take none.")
  set(CPACK_DEBIAN_ALIGN_PACKAGE_NAME logtable-align)
  set(CPACK_DEBIAN_ALIGN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_ALIGN_DESCRIPTION
    "align tab-separated columns for a terminal\n${align_description}")
  set(library_description
    "The logtable library prints a log entry as an aligned two-row table into
standard output or any writer of the caller's, and aligns tab-separated
text into columns; failures are std::error_code values and nothing throws.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblogtable-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
  # Multi-Arch: same, which cmake/cpack_publish.cmake writes (CPack has no
  # field for it): every file of theirs is in a multiarch folder or the
  # same for every architecture.
  set(LOGTABLE_DEB_MULTI_ARCH_SAME liblogtable-dev)
  if(LOGTABLE_SHARED)
    set(what "the link to the shared library")
  else()
    set(what "the static library")
  endif()
  set(dev_contents "This package holds ${what},
its C++20 headers, a pkg-config file and a CMake package for
find_package(logtable).")
  set(CPACK_DEBIAN_DEV_DESCRIPTION
    "library to print log entries as aligned tables (development files)
${library_description}
.
${dev_contents}")
  if(LOGTABLE_SHARED)
    # The library's package: its shlibs file (made by CPack) and its
    # symbols file (packaging/debian's, which the ABI test holds to the
    # library) say which version of it a program needs; its trigger runs
    # ldconfig. Debian's tools find that for a program built elsewhere;
    # the program built here depends on the library built with it, a
    # dependency dpkg-shlibdeps cannot see in a package not yet made.
    list(APPEND CPACK_COMPONENTS_ALL library debian-library)
    foreach(component LIBRARY DEBIAN-LIBRARY)
      set(CPACK_COMPONENT_${component}_GROUP library)
    endforeach()
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${LOGTABLE_DEBIAN_LIBRARY})
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
    list(APPEND LOGTABLE_DEB_MULTI_ARCH_SAME ${LOGTABLE_DEBIAN_LIBRARY})
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # for packages with one
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(control ${PROJECT_BINARY_DIR}/debian/control)
    configure_file(
      packaging/debian/${LOGTABLE_DEBIAN_LIBRARY}.symbols
      ${control}/symbols COPYONLY)
    file(WRITE ${control}/triggers "activate-noawait ldconfig\n")
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
      ${control}/symbols ${control}/triggers)
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "library to print log entries as aligned tables
${library_description}
.
This package holds the shared library.")
    set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
      "${LOGTABLE_DEBIAN_LIBRARY} (= ${deb_version})")
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS
      "${LOGTABLE_DEBIAN_LIBRARY} (>= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_ALIGN_PACKAGE_DEPENDS
      "${LOGTABLE_DEBIAN_LIBRARY} (>= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
      ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The same split as RPM packages (cpack -G RPM; the rpm preset gives
  # Fedora's /usr/lib64): logtable, logtable-libs when the library is
  # shared, and logtable-devel. Each carries the licence, where Fedora
  # wants it; dependencies on the system's libraries come from rpmbuild's
  # own generator. cpack_options.cmake picks the RPM components.
  set(CPACK_RPM_COMPONENT_INSTALL ON)
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_RELEASE ${LOGTABLE_DEBIAN_REVISION})
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_URL ${LOGTABLE_HOMEPAGE})
  # Groups as Red Hat's list had them (rpm leaves them out for Unspecified).
  set(CPACK_RPM_PROGRAM_PACKAGE_GROUP Applications/Text)
  set(CPACK_RPM_LIBRARY_PACKAGE_GROUP "System Environment/Libraries")
  set(CPACK_RPM_DEV_PACKAGE_GROUP Development/Libraries)
  set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/packaging/rpm/changelog)
  # The same bytes from every checkout: dated by SOURCE_DATE_EPOCH (which
  # cpack_options.cmake sets), and no name of the build machine.
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
  set(CPACK_RPM_PROGRAM_PACKAGE_NAME logtable)
  set(CPACK_RPM_PROGRAM_PACKAGE_SUMMARY
    "Print one log entry as an aligned two-row table")
  set(CPACK_RPM_PROGRAM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_RPM_ALIGN_PACKAGE_NAME logtable-align)
  set(CPACK_RPM_ALIGN_PACKAGE_GROUP Applications/Text)
  set(CPACK_RPM_ALIGN_PACKAGE_SUMMARY
    "Align tab-separated columns for a terminal")
  set(CPACK_RPM_ALIGN_PACKAGE_DESCRIPTION "${align_description}")
  set(CPACK_RPM_DEV_PACKAGE_NAME logtable-devel)
  set(CPACK_RPM_DEV_PACKAGE_SUMMARY
    "Development files of the logtable library")
  set(CPACK_RPM_DEV_PACKAGE_DESCRIPTION "${library_description}

${dev_contents}")
  # Folders of the system, owned by the filesystem package and others.
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses
    /usr/${CMAKE_INSTALL_LIBDIR}/cmake /usr/${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(LOGTABLE_SHARED)
    set(CPACK_RPM_LIBRARY_PACKAGE_NAME logtable-libs)
    set(CPACK_RPM_LIBRARY_PACKAGE_SUMMARY
      "Library to print log entries as aligned tables")
    set(CPACK_RPM_LIBRARY_PACKAGE_DESCRIPTION "${library_description}

This package holds the shared library.")
    # The library of the very build, for the same architecture, as Fedora
    # writes it.
    set(CPACK_RPM_DEV_PACKAGE_REQUIRES
      "logtable-libs%{?_isa} = %{version}-%{release}")
    set(CPACK_RPM_PROGRAM_PACKAGE_REQUIRES
      "logtable-libs >= ${PROJECT_VERSION}")
    set(CPACK_RPM_ALIGN_PACKAGE_REQUIRES
      "logtable-libs >= ${PROJECT_VERSION}")
  else()
    # A library built static alone ships its archive in -devel, which then
    # provides -static, as Fedora's guidelines ask of such a package.
    set(CPACK_RPM_DEV_PACKAGE_PROVIDES
      "logtable-static = %{version}-%{release}")
  endif()
  # The licence of each package, marked as one: the program's in its
  # notes, the others' in Fedora's folder for licences; and -devel's
  # README, its documentation.
  set(CPACK_RPM_PROGRAM_USER_FILELIST
    "%license /usr/${LOGTABLE_DOC_DIR}/LICENSE")
  set(rpm_packages library:logtable-libs dev:logtable-devel)
  if(LOGTABLE_ALIGN)
    list(APPEND rpm_packages align:logtable-align)
  endif()
  foreach(entry IN LISTS rpm_packages)
    string(REGEX REPLACE ":.*" "" group "${entry}")
    string(REGEX REPLACE ".*:" "" package "${entry}")
    install(FILES LICENSE
      DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/${package}
      COMPONENT rpm-${group} EXCLUDE_FROM_ALL)
    if(group STREQUAL "align")
      set(document ${spdx})
    else()
      set(document ${spdx_library})
    endif()
    install(FILES ${document}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
      COMPONENT rpm-${group} EXCLUDE_FROM_ALL)
    string(TOUPPER ${group} GROUP)
    set(CPACK_COMPONENT_RPM-${GROUP}_GROUP ${group})
    set(CPACK_RPM_${GROUP}_USER_FILELIST
      "%license /usr/${CMAKE_INSTALL_DATADIR}/licenses/${package}/LICENSE")
  endforeach()
  install(FILES README.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/logtable-devel
    COMPONENT rpm-dev EXCLUDE_FROM_ALL)
  set(CPACK_COMPONENT_NOTES_GROUP program)
  set(CPACK_COMPONENT_LIBRARY_GROUP library)
  set(LOGTABLE_RPM_COMPONENTS program documentation notes development
    rpm-dev)
  if(LOGTABLE_ALIGN)
    set(CPACK_COMPONENT_ALIGN_GROUP align)
    list(APPEND LOGTABLE_RPM_COMPONENTS align rpm-align)
  endif()
  if(LOGTABLE_SHARED)
    list(APPEND LOGTABLE_RPM_COMPONENTS library rpm-library)
  endif()
endif()

configure_file(cmake/cpack_options.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(CPack)
