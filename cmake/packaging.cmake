# Installation, the CMake package configuration for find_package(logtable),
# a pkg-config file, and CPack.
#
# cmake --install puts the program in bin/, the library, its headers (under
# include/logtable/), the CMake package and logtable.pc in place. Every
# path in them is relative, so a moved prefix still works.
#
# The packages hold the program and its documentation only:
#   static program (Linux)    logtable-VERSION-linux-ARCH.tar.gz
#   dynamic program (Linux)   logtable_VERSION-1_ARCH.deb, the Debian way:
#                             Depends from dpkg-shlibdeps, man page,
#                             copyright and changelog in /usr/share/doc
#   Windows                   logtable-VERSION-win64.zip
# With SOURCE_DATE_EPOCH unset, the packages take their time stamps from
# the last commit, so that two checkouts give the same bytes.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LOGTABLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)
set(LOGTABLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/logtable)

# ---- the library, for developers

install(TARGETS logtable_utils_system EXPORT logtableTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# log_model.hpp and what it includes.
install(FILES utils/system/log_model.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/logtable/utils/system
  COMPONENT development)
install(FILES utils/io/writer.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/logtable/utils/io
  COMPONENT development)
install(EXPORT logtableTargets NAMESPACE logtable::
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/logtableConfig.cmake.in
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  INSTALL_DESTINATION ${LOGTABLE_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
configure_file(cmake/logtable.pc.in ${PROJECT_BINARY_DIR}/logtable.pc @ONLY)
install(FILES
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  ${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/logtable.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# ---- the program and its documentation

if(NOT TARGET logtable)
  return()
endif()

install(TARGETS logtable
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# Stripped as Debian strips: no symbols, no compiler notes.
install(CODE "
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
    --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:logtable>\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT program)

# Compressed as Debian wants it: best, and with no name or time inside.
function(logtable_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

if(WIN32)
  install(FILES LICENSE README.md DESTINATION . COMPONENT documentation)
else()
  set(man ${PROJECT_BINARY_DIR}/logtable.1.gz)
  logtable_gzip(${PROJECT_SOURCE_DIR}/doc/logtable.1 ${man})
  set(docs ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT documentation)
  if(LOGTABLE_STATIC)
    install(FILES LICENSE DESTINATION ${LOGTABLE_DOC_DIR}
      COMPONENT documentation)
  else()
    set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
    logtable_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                  ${changelog})
    list(APPEND docs ${changelog})
    install(FILES packaging/debian/copyright ${changelog}
      DESTINATION ${LOGTABLE_DOC_DIR} COMPONENT documentation)
    install(FILES packaging/debian/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME logtable COMPONENT documentation)
  endif()
  add_custom_target(logtable_docs ALL DEPENDS ${docs})
endif()

# ---- packages

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE LOGTABLE_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
configure_file(cmake/cpack_options.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)

set(LOGTABLE_MAINTAINER "The logtable developers <logtable@example.org>"
    CACHE STRING "The Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME logtable)
set(CPACK_PACKAGE_VENDOR "The logtable developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "print one log entry as an aligned two-row table")
set(CPACK_PACKAGE_DESCRIPTION
    "logtable prints one informational log entry, Hello World, on standard
output as an aligned two-row table: a header row and an INFO row, the first
column padded to a common width and a bar between the columns. It reads no
arguments, environment or input, writes nothing else, and exits with status
0 even when standard output cannot be written.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_ALL program documentation)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES OFF)  # stripped by the install rule above
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(LOGTABLE_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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
endif()

include(CPack)
