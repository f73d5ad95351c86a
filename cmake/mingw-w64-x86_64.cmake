# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Cross-builds the Windows x86-64 console program with Debian's mingw-w64
# (package g++-mingw-w64-x86-64-posix). Tests run under wine64, each in a
# wine prefix of the build tree's own (see tests/CMakeLists.txt).
#
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LOGTABLE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LOGTABLE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LOGTABLE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LOGTABLE_MINGW_TRIPLE}-windres)

# Every program links the C++ runtime and winpthread statically, so it needs
# only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${LOGTABLE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages in the sysroot and in the caller's CMAKE_PREFIX_PATH alike: a
# consumer's cross-installed libraries are not in the sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# wine64 maps memory at fixed addresses (the shared user data at
# 0x7ffe0000) early in its start; now and then the kernel's address-space
# randomization has put something there first, and wine64 ends at once with
# no output ("failed to map the shared user data" is all it says, and only
# with WINEDEBUG on). The tests start it with that randomization off
# (setarch -R), which changes nothing for the Windows program itself.
find_program(LOGTABLE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CACHE)
find_program(LOGTABLE_SETARCH setarch NO_CACHE)
if(LOGTABLE_WINE64)
  set(LOGTABLE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  if(LOGTABLE_SETARCH)
    set(LOGTABLE_WINE ${LOGTABLE_SETARCH} -R ${LOGTABLE_WINE64})
  else()
    set(LOGTABLE_WINE ${LOGTABLE_WINE64})
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${LOGTABLE_WINEPREFIX} WINEDEBUG=-all
      ${LOGTABLE_WINE})
endif()
