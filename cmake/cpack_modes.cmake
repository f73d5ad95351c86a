# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Run by cpack before it packs: gives everything staged the modes a
# package wants, whatever the builder's umask: 0755 for folders and
# programs, 0644 for every other file.
set(open OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN ITEMS "${CPACK_TEMPORARY_DIRECTORY}" LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  elseif(IS_DIRECTORY "${path}")
    set(modes ${open})
  else()
    # A program is a file its owner may run.
    execute_process(COMMAND test -x "${path}" RESULT_VARIABLE not_program)
    if(not_program)
      set(modes ${readable})
    else()
      set(modes ${open})
    endif()
  endif()
  file(CHMOD "${path}" PERMISSIONS ${modes})
endforeach()
