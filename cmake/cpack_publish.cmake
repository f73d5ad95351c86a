# Run by cpack once it has made the packages: copies each into packages/,
# with a NAME.sha256 beside it in the form `sha256sum -c` reads.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  file(COPY "${package}" DESTINATION "${LOGTABLE_PACKAGES_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(SHA256 "${package}" hash)
  set(sum "${LOGTABLE_PACKAGES_DIR}/${name}.sha256")
  file(WRITE "${sum}" "${hash}  ${name}\n")
  file(CHMOD "${sum}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
    WORLD_READ)
endforeach()
