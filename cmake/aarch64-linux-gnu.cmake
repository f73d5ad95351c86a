# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Cross-builds logtable for 64-bit Arm Linux with Debian's cross compiler
# (package g++-aarch64-linux-gnu). Tests run under qemu-aarch64-static
# (package qemu-user-static), which finds the dynamic loader and the shared
# libraries of dynamically linked tests where Debian's own arm64 packages
# put them (libc6:arm64, libstdc++6:arm64, libgcc-s1:arm64, with dpkg's
# architecture arm64 added). The cross sysroot's C library does not serve:
# under qemu 7.2 a program that starts a thread with it hangs.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LOGTABLE_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LOGTABLE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LOGTABLE_CROSS_TRIPLE}-g++)

set(LOGTABLE_SYSROOT /usr/${LOGTABLE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${LOGTABLE_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages in the sysroot and in the caller's CMAKE_PREFIX_PATH alike: a
# consumer's cross-installed libraries are not in the sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(LOGTABLE_QEMU NAMES qemu-aarch64-static qemu-aarch64 NO_CACHE)
if(LOGTABLE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LOGTABLE_QEMU})
endif()
