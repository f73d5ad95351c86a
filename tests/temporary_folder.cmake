# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# cmake -DDIR=FOLDER -DSTEP=STEP -P temporary_folder.cmake: the tests'
# temporary folder. STEP EmptyTemporaryFolder makes FOLDER anew, empty,
# before the tests; LeaveNoTemporaryFiles, after them, fails if anything is
# left in it, naming what, and empties it.
if(STEP STREQUAL "EmptyTemporaryFolder")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
  return()
endif()
file(GLOB left RELATIVE "${DIR}" "${DIR}/*" "${DIR}/.*")
if(left)
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
  list(JOIN left ", " names)
  message(FATAL_ERROR "the tests left these in ${DIR}: ${names}")
endif()
message(STATUS "no test left a file in ${DIR}")
