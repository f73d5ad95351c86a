#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# windows_dev_test.sh SOURCE-DIR BUILD-DIR VERSION EMULATOR...: what a
# mingw-w64 developer gets.
#
# - The development zip in BUILD-DIR/packages holds the headers, the
#   static library, the CMake package, logtable.pc, the README and the
#   licence, and a mingw-w64 consumer (tests/consumer, with this tree's
#   toolchain file) finds it through CMAKE_PREFIX_PATH alone, builds, and
#   its program runs under EMULATOR (wine).
# - The library built shared (BUILD_SHARED_LIBS) and installed: the
#   installed program starts under EMULATOR, and the DLL, like the
#   program, imports only DLLs that every Windows has.
set -euo pipefail
source_dir=$1
build=$2
version=$3
shift 3
emulator=("$@")
IFS=. read -r major minor _ <<<"$version"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=support/quiet.sh
source "$here/support/quiet.sh"
# shellcheck source=support/artefacts.sh
source "$here/support/artefacts.sh"
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
objdump=x86_64-w64-mingw32-objdump

zip=$(artefact "$build/packages" "logtable-dev-$version-win64.zip")
# It unpacks into the program zip's folder, adding include/ and lib/.
top=logtable-$version-win64
listing=$(cmake -E tar tvf "$zip")
check_listing "$listing"
files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sort)
for want in LICENSE README.md logtable-dev.spdx include/logtable/utils/version.hpp \
  include/logtable/utils/system/log_model.hpp lib/liblogtable.a \
  lib/cmake/logtable/logtableConfig.cmake lib/pkgconfig/logtable.pc; do
  grep -qx "$top/$want" <<<"$files" ||
    { printf '%s lacks %s:\n%s\n' "$(basename "$zip")" "$want" "$files"; exit 1; }
done
if grep -q '\.exe$' <<<"$files"; then
  printf 'the development zip holds a program:\n%s\n' "$files"
  exit 1
fi
(cd "$tmp" && cmake -E tar xf "$zip")
check_spdx "$tmp/$top/logtable-dev.spdx" "logtable-library-$version"

table=$'Log Type   |Message\nINFO       |from an installed logtable'
run configure.log cmake -S "$here/consumer" -B "$tmp/consumer" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$tmp/$top" -DLOGTABLE_VERSION="$major.$minor"
run build.log cmake --build "$tmp/consumer"
got=$("${emulator[@]}" "$tmp/consumer/consumer.exe" | tr -d '\r')
[[ $got == "$table"$'\n'"$table" ]] ||
  { printf 'consumer.exe printed:\n%s\n' "$got"; exit 1; }

run configure-shared.log cmake -S "$source_dir" -B "$tmp/shared" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON
run build-shared.log cmake --build "$tmp/shared"
run install-shared.log cmake --install "$tmp/shared" --prefix "$tmp/prefix"
got=$("${emulator[@]}" "$tmp/prefix/bin/logtable.exe")
[[ $got == $'Log Type   |Message\nINFO       |Hello World' ]] ||
  { printf 'the installed logtable.exe printed:\n%s\n' "$got"; exit 1; }
for file in "$tmp"/prefix/bin/*.dll "$tmp/prefix/bin/logtable.exe"; do
  imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    grep -Evx 'ADVAPI32.dll|KERNEL32.dll|msvcrt.dll|liblogtable.*\.dll' ||
    true)
  [[ -z $imports ]] ||
    { printf '%s imports:\n%s\n' "$(basename "$file")" "$imports"; exit 1; }
done
echo "$(basename "$zip"): found by a mingw-w64 consumer's find_package," \
  "which runs; shared: the installed logtable.exe starts, its DLL" \
  "imports only system DLLs"
