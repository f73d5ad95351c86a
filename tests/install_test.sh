#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# install_test.sh SOURCE-DIR BUILD-DIR CXX-COMPILER VERSION [CXX-FLAGS]:
#
# Installs the build into a temporary prefix and checks what went where:
# every public header, the library, the CMake package, logtable.pc and the
# notes, no file of Debian's, the program with its symbols (stripped only by
# --strip), and, when the build's library is static, every symbol it gives
# a program under logtable:: and hidden. Moves the prefix, compiles each public header
# alone beside a consumer's own utils/io/writer.hpp and
# utils/text/format.hpp, then builds and runs a consumer project
# (tests/consumer, every public header beside headers of its own under two
# of the same names, warnings as errors) that finds the library with
# find_package(logtable MAJOR.MINOR CONFIG), checks that no other minor
# version is accepted, builds the same program with pkg-config's flags
# alone, and checks that the headers stop a build below C++20 with an error
# that names it. Then builds the library shared (BUILD_SHARED_LIBS): its
# SONAME, its exports (logtable:: names only), and both consumers against
# it. All use the compiler and flags given.
set -euo pipefail
source_dir=$1
build=$2
cxx=$3
version=$4
cxxflags=${5:-}
read -r -a cxxflag_words <<<"$cxxflags"
IFS=. read -r major minor _ <<<"$version"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=support/quiet.sh
source "$here/support/quiet.sh"

headers="config.hpp io/buffer.hpp io/buffered_writer.hpp io/stdout.hpp
io/writer.hpp system/log_model.hpp text/column_aligner.hpp text/format.hpp
text/terminal_width.hpp text/utf8.hpp version.hpp"

# The library folder of the build, lib/ or a multiarch one.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")

# check_installed PREFIX LIBDIR LIBRARY: the files an install of every
# component puts in PREFIX, with LIBRARY as its library, in LIBDIR.
check_installed() {
  local f
  for f in "$2/$3" "$2"/cmake/logtable/logtableConfig.cmake \
    "$2"/cmake/logtable/logtableConfigVersion.cmake \
    "$2"/cmake/logtable/logtableTargets.cmake "$2"/pkgconfig/logtable.pc; do
    [[ -e $1/$f ]] || { echo "not installed: $f"; exit 1; }
  done
  for f in $headers; do
    [[ -f $1/include/logtable/utils/$f ]] ||
      { echo "not installed: include/logtable/utils/$f"; exit 1; }
  done
  if [[ -n $(find "$1" -path '*lintian*' -o -name 'changelog.Debian*' \
    -o -name copyright) ]]; then
    echo "a generic install wrote Debian's files:"
    find "$1" -path '*lintian*' -o -name 'changelog.Debian*' -o -name copyright
    exit 1
  fi
}

run install.log cmake --install "$build" --prefix "$tmp/prefix"
# The build's own library: static unless it was configured shared, as a
# packager's may be.
shared=$(sed -n 's/^BUILD_SHARED_LIBS:[A-Z]*=//p' "$build/CMakeCache.txt")
case ${shared^^} in
  ON | 1 | TRUE | YES | Y) library=liblogtable.so ;;
  *) library=liblogtable.a ;;
esac
check_installed "$tmp/prefix" "$libdir" "$library"
for f in bin/logtable share/doc/logtable/README.md share/doc/logtable/LICENSE \
  share/doc/logtable/NEWS.md share/man/man1/logtable.1.gz bin/logtable-align \
  share/man/man1/logtable-align.1.gz; do
  [[ -f $tmp/prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
# Stripped only when asked.
[[ $(file -b "$tmp/prefix/bin/logtable") == *", not stripped"* ]] ||
  { echo "installed stripped: $(file -b "$tmp/prefix/bin/logtable")"; exit 1; }
run install-strip.log cmake --install "$build" --prefix "$tmp/stripped" --strip
[[ $(file -b "$tmp/stripped/bin/logtable") == *", stripped"* ]] ||
  { echo "--strip kept symbols: $(file -b "$tmp/stripped/bin/logtable")"; exit 1; }

# only_logtable WHAT NAMES: fails unless every name in NAMES (one a line,
# demangled) is logtable's. A function template's instance is demangled
# with its return type first ("std::error_code logtable::...").
only_logtable() {
  local foreign
  foreign=$(grep -Ev '^((vtable|typeinfo|typeinfo name|guard variable) for )?([a-z0-9_: ]+ )?logtable::' \
    <<<"$2" || true)
  [[ -n $2 && -z $foreign ]] ||
    { printf 'symbols outside logtable:: in %s:\n%s\n' "$1" "$foreign"; exit 1; }
}
# Symbols a program linking the library meets: defined and global, all
# hidden, so that a shared library that links it exports none of them. The
# compiler's own are left out: DW.ref.*, and clang's __clang_call_terminate,
# which a destructor that flushes brings, since a destructor must not throw.
if [[ $library == *.a ]]; then
  symbols=$(readelf -sW "$tmp/prefix/$libdir/$library" |
    awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && NF >= 8 &&
      $8 !~ /^DW\.ref\./ && $8 != "__clang_call_terminate"')
  only_logtable "the static library" "$(awk '{print $8}' <<<"$symbols" |
    c++filt | sort -u)"
  visible=$(awk '$6 != "HIDDEN" {print $8}' <<<"$symbols" | c++filt | sort -u)
  [[ -z $visible ]] ||
    { printf 'symbols not hidden in the static library:\n%s\n' "$visible"; exit 1; }
fi

# Everything must still be found where the prefix has moved to.
mv "$tmp/prefix" "$tmp/moved"

# What the consumer prints: the table twice, once through standard output
# as a writer, once by Print().
table=$'Log Type   |Message\nINFO       |from an installed logtable'
expect_tables() {
  local got
  got=$("$@")
  [[ $got == "$table"$'\n'"$table" ]] ||
    { printf '%s printed:\n%s\n' "$1" "$got"; exit 1; }
}

# consumer PREFIX BUILD CMAKE-ARGS...: configures tests/consumer in BUILD.
# A lib64 build (Fedora's layout) is named by its folder: Debian's CMake,
# unlike Fedora's, never looks in PREFIX/lib64.
consumer() {
  local prefix=$1 dir=$2 lib64=()
  shift 2
  [[ $libdir == lib64 ]] && lib64=(-Dlogtable_DIR="$prefix/lib64/cmake/logtable")
  cmake -S "$here/consumer" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_PREFIX_PATH="$prefix" \
    "${lib64[@]}" "$@"
}

# by_pkg_config PREFIX LIBDIR OUTPUT [FLAGS...]: builds
# tests/consumer/main.cpp with pkg-config's flags for PREFIX and FLAGS, its
# own headers first.
by_pkg_config() {
  local prefix=$1 output=$3 flags
  read -r -a flags <<<"$(PKG_CONFIG_PATH=$prefix/$2/pkgconfig \
    pkg-config --cflags --libs logtable)"
  shift 3
  "$cxx" "${cxxflag_words[@]}" -Wall -Wextra -Wpedantic -Werror "$@" \
    -I"$here/consumer/shadow" -o "$output" "$here/consumer/main.cpp" \
    "${flags[@]}"
}

run configure.log consumer "$tmp/moved" "$tmp/consumer" \
  -DLOGTABLE_VERSION="$major.$minor"
run build.log cmake --build "$tmp/consumer"
expect_tables "$tmp/consumer/consumer"

# Before 1.0 each minor version may break callers; from 1.0 on, each major.
if ((major == 0)); then
  others=("0.$((minor + 1))" 1.0)
  ((minor == 0)) || others+=("0.$((minor - 1))")
else
  others=("$((major + 1)).0")
  ((major == 1)) || others+=("$((major - 1)).0")
fi
for other in "${others[@]}"; do
  if consumer "$tmp/moved" "$tmp/other-$other" -DLOGTABLE_VERSION="$other" \
    >/dev/null 2>&1; then
    echo "find_package(logtable $other) accepted version $version"
    exit 1
  fi
done

run pkg-config.log by_pkg_config "$tmp/moved" "$libdir" "$tmp/by-pkg-config" \
  -std=c++20
LD_LIBRARY_PATH=$tmp/moved/$libdir expect_tables "$tmp/by-pkg-config"

# Each header alone, first in its file, beside the consumer's own headers.
read -r -a pc_flags <<<"$(PKG_CONFIG_PATH=$tmp/moved/$libdir/pkgconfig \
  pkg-config --cflags logtable)"
for h in $headers; do
  printf '#include <logtable/utils/%s>\n' "$h" >"$tmp/header.cpp"
  run "header-${h//\//-}.log" "$cxx" "${cxxflag_words[@]}" -std=c++20 -Wall \
    -Wextra -Wpedantic -Werror -I"$here/consumer/shadow" "${pc_flags[@]}" \
    -fsyntax-only "$tmp/header.cpp"
done

# Below C++20 the headers say what they need, first.
if by_pkg_config "$tmp/moved" "$libdir" "$tmp/cxx17" -std=c++17 \
  >"$tmp/cxx17.log" 2>&1; then
  echo "the headers compiled at -std=c++17"
  exit 1
fi
first_error=$(grep -m 1 'error' "$tmp/cxx17.log")
[[ $first_error == *"logtable needs C++20"* ]] ||
  { printf 'at -std=c++17 the first error is:\n%s\n' "$first_error"; exit 1; }

# The library shared, alone.
run configure-shared.log cmake -S "$source_dir" -B "$tmp/shared-build" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DLOGTABLE_PROGRAM=OFF \
  -DCMAKE_INSTALL_LIBDIR=lib
run build-shared.log cmake --build "$tmp/shared-build"
run install-shared.log cmake --install "$tmp/shared-build" --prefix "$tmp/shared"
so=liblogtable.so
check_installed "$tmp/shared" lib "$so"
soname=$(readelf -dW "$tmp/shared/lib/$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if ((major == 0)); then want_soname=$so.$major.$minor; else want_soname=$so.$major; fi
[[ $soname == "$want_soname" ]] ||
  { echo "SONAME $soname, not $want_soname"; exit 1; }
# The linker's own marks (__bss_start, _edata, _end) are left out.
dynamic=$(nm -DC --defined-only "$tmp/shared/lib/$so" |
  awk '{$1 = $2 = ""; print substr($0, 3)}' |
  grep -Ev '^(__bss_start|_edata|_end)$' | sort -u)
only_logtable "the shared library" "$dynamic"
run configure-shared-consumer.log consumer "$tmp/shared" "$tmp/shared-consumer" \
  -DLOGTABLE_VERSION="$major.$minor"
run build-shared-consumer.log cmake --build "$tmp/shared-consumer"
expect_tables "$tmp/shared-consumer/consumer"
run pkg-config-shared.log by_pkg_config "$tmp/shared" lib \
  "$tmp/shared-by-pkg-config" -std=c++20
LD_LIBRARY_PATH=$tmp/shared/lib expect_tables "$tmp/shared-by-pkg-config"
echo "installed every header, none of Debian's files, symbols kept but" \
  "with --strip; found by find_package $major.$minor and pkg-config after a" \
  "move, beside a consumer's own utils/; C++17 stopped by name; shared:" \
  "SONAME $soname, $(wc -l <<<"$dynamic") exports, all logtable::"
