# Installation, the CMake package configuration for find_package(logtable),
# and CPack: a Debian package of the program on Linux, a .zip of the program
# and the README on Windows.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LOGTABLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)

install(TARGETS logtable
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS utils_system EXPORT logtableTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# log_model.hpp and what it includes.
install(FILES utils/system/log_model.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/utils/system COMPONENT development)
install(FILES utils/io/writer.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/utils/io COMPONENT development)

install(EXPORT logtableTargets NAMESPACE logtable::
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/logtableConfig.cmake.in
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  INSTALL_DESTINATION ${LOGTABLE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/logtableConfig.cmake
  ${PROJECT_BINARY_DIR}/logtableConfigVersion.cmake
  DESTINATION ${LOGTABLE_CMAKE_DIR} COMPONENT development)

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
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(FILES README.md DESTINATION . COMPONENT documentation)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL program documentation)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER
      "The logtable developers <logtable@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
endif()

include(CPack)
