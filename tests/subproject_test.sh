#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# subproject_test.sh SOURCE-DIR CXX-COMPILER [CXX-FLAGS]: builds
# tests/subproject, which
# adds logtable as a subdirectory and links it into a shared library, runs
# its program, checks that the shared library exports none of logtable's
# names, and that logtable left the parent project alone: no
# cache variable of its own set, no tests, no package, and nothing of
# logtable's in the parent's install. Then the same parent with
# EMBEDDER_FETCH, logtable from FetchContent, and with EMBEDDER_EXPORT
# (tests/subproject/CMakeLists.txt): its installed program and a project
# that uses its installed package. The parent names logtable's headers
# <logtable/utils/...>, as an installed logtable's.
set -euo pipefail
source=$1
cxx=$2
cxxflags=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=support/quiet.sh
source "$here/support/quiet.sh"
build=$tmp/build

run configure.log cmake -S "$here/subproject" -B "$build" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DLOGTABLE_SOURCE_DIR="$source"
run build.log cmake --build "$build"

want=$'Log Type   |Message\nINFO       |from a shared library'
got=$(LD_LIBRARY_PATH=$build "$build/app")
[[ $got == "$want" ]] || { printf 'app printed:\n%s\n' "$got"; exit 1; }

# The shared library embeds logtable's static one and exports none of it.
# What its own code emits of logtable's inline functions (LogModel's
# destructor) follows its own visibility, and is left out.
# defined [-D] FILE...: the names FILE defines (-D: exports), demangled,
# sorted.
defined() { nm -C --defined-only "$@" | sed 's/^[0-9a-f]* [A-Za-z] //' | sort -u; }
leaked=$(comm -23 <(defined -D "$build/libgreeting.so" | grep 'logtable::') \
  <(defined "$build"/CMakeFiles/greeting.dir/*.o))
[[ -z $leaked ]] ||
  { printf 'libgreeting.so exports logtable'\''s:\n%s\n' "$leaked"; exit 1; }

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -z $build_type ]] ||
  { echo "the parent's CMAKE_BUILD_TYPE became '$build_type'"; exit 1; }
tests=$(cd "$build" && ctest -N | sed -n 's/^Total Tests: //p')
[[ $tests == 0 ]] || { echo "the parent got $tests tests"; exit 1; }
[[ ! -e $build/CPackConfig.cmake ]] || { echo "the parent got a package"; exit 1; }
[[ ! -e $build/deps/logtable/logtable ]] || { echo "the program was built"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
installed=$(cd "$tmp/prefix" && find . -type f | sort)
want_files=$'./bin/app\n./lib/libgreeting.so'
[[ $installed == "$want_files" ]] ||
  { printf 'the parent installed:\n%s\n' "$installed"; exit 1; }
# The same parent with logtable from FetchContent.
run configure-fetch.log cmake -S "$here/subproject" -B "$tmp/fetch" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DLOGTABLE_SOURCE_DIR="$source" -DEMBEDDER_FETCH=ON
run build-fetch.log cmake --build "$tmp/fetch"
got=$(LD_LIBRARY_PATH=$tmp/fetch "$tmp/fetch/app")
[[ $got == "$want" ]] ||
  { printf 'app, with FetchContent, printed:\n%s\n' "$got"; exit 1; }
# A parent that installs a library linking logtable's in an export set of
# its own, with logtable's install rules asked for, and a program called
# logtable: its install holds its program, not logtable's, and its package
# finds logtable's.
run configure-export.log cmake -S "$here/subproject" -B "$tmp/export" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DLOGTABLE_SOURCE_DIR="$source" -DEMBEDDER_EXPORT=ON
run build-export.log cmake --build "$tmp/export"
run install-export.log cmake --install "$tmp/export" --prefix "$tmp/exported"
# Of logtable's: the library, its headers and its package, nothing of
# its program's.
if [[ -n $(cd "$tmp/exported" && find . -path '*/doc/*' -o -path '*/man/*') ]]; then
  printf 'the parent installed logtable'\''s program files:\n%s\n' \
    "$(cd "$tmp/exported" && find . -path '*/doc/*' -o -path '*/man/*')"
  exit 1
fi
got=$("$tmp/exported/bin/logtable")
want=$'Log Type   |Message\nINFO       |from a shared library'
[[ $got == "$want" ]] ||
  { printf 'the installed bin/logtable printed:\n%s\n' "$got"; exit 1; }
run configure-user.log cmake -S "$here/subproject/consumer" -B "$tmp/user" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_PREFIX_PATH="$tmp/exported"
run build-user.log cmake --build "$tmp/user"
got=$("$tmp/user/banner_app")
[[ $got == "$want" ]] || { printf 'banner_app printed:\n%s\n' "$got"; exit 1; }
echo "built into a shared library as a subproject and through FetchContent," \
  "its headers named <logtable/...>; the parent kept its own;" \
  "with LOGTABLE_INSTALL=ON, the parent's export set names logtable's" \
  "library, its package finds it, and its own bin/logtable is installed"
