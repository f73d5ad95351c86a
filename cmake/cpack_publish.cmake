# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Run by cpack once it has made the packages: copies each into packages/,
# with a NAME.sha256 beside it in the form `sha256sum -c` reads.
#
# The members of a .deb have the modes of the files cpack packed, which
# follow the builder's umask: a .deb is first packed again with ar in its
# deterministic mode, all members 0644, owned by 0 and dated 0.
find_program(LOGTABLE_AR ar)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(name MATCHES "\\.deb$")
    set(members debian-binary control.tar.gz data.tar.gz)
    set(work "${package}.members")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND ${LOGTABLE_AR} x "${package}" ${members}
      WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
    # The packages that may be installed for several architectures at
    # once say so, which CPack has no field for: their control file gets
    # Multi-Arch: same, and the control archive is packed again as
    # deterministically as the rest.
    string(REGEX REPLACE "_.*" "" name_only "${name}")
    if(name_only IN_LIST LOGTABLE_DEB_MULTI_ARCH_SAME)
      set(control "${work}/control")
      file(MAKE_DIRECTORY "${control}")
      execute_process(COMMAND tar -xzf ../control.tar.gz
        WORKING_DIRECTORY "${control}" COMMAND_ERROR_IS_FATAL ANY)
      file(READ "${control}/control" fields)
      string(REGEX REPLACE "\nDescription:" "\nMulti-Arch: same\nDescription:"
        fields "${fields}")
      file(WRITE "${control}/control" "${fields}")
      set(epoch 0)
      if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
      endif()
      execute_process(
        COMMAND tar --sort=name --mtime=@${epoch}
                --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX
                -cf ../control.tar .
        WORKING_DIRECTORY "${control}" COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND gzip -9nf control.tar
        WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
      file(REMOVE_RECURSE "${control}")
    endif()
    list(TRANSFORM members PREPEND "${work}/" OUTPUT_VARIABLE paths)
    file(CHMOD ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
      WORLD_READ)
    file(REMOVE "${package}")
    execute_process(COMMAND ${LOGTABLE_AR} rcD "${package}" ${members}
      WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${work}")
  endif()
  file(COPY "${package}" DESTINATION "${LOGTABLE_PACKAGES_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(SHA256 "${package}" hash)
  set(sum "${LOGTABLE_PACKAGES_DIR}/${name}.sha256")
  file(WRITE "${sum}" "${hash}  ${name}\n")
  file(CHMOD "${sum}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
    WORLD_READ)
endforeach()
