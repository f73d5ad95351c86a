#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# packager_test.sh SOURCE-DIR CXX-COMPILER [CXX-FLAGS]: builds logtable as
# a Debian packager would: prefix /usr, a multiarch library folder, the
# packager's own _FORTIFY_SOURCE level and warnings as errors. The level is
# the one CXX-FLAGS set, when they set one (a debhelper build's do), and
# else -D_FORTIFY_SOURCE=3 after them. Checks that the build is clean and
# compiles with the packager's level alone, installs it with DESTDIR, and
# builds and runs a one-file program with the flags that pkg-config gives
# for the installed logtable.pc.
set -euo pipefail
source=$1
cxx=$2
cxxflags=${3:-}
read -r -a cxxflag_words <<<"$cxxflags"
level=$(grep -o -- '-D *_FORTIFY_SOURCE=[0-9]*' <<<"$cxxflags" | tail -n 1 |
  sed 's/.*=//') || true
if [[ -z $level ]]; then
  level=3
  cxxflags+=" -D_FORTIFY_SOURCE=3"
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=support/quiet.sh
source "$here/support/quiet.sh"
build=$tmp/build
root=$tmp/root
libdir=lib/x86_64-linux-gnu

run configure.log cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="$libdir" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
run build.log cmake --build "$build"
if grep -q 'warning:' "$tmp/build.log"; then
  cat "$tmp/build.log"
  exit 1
fi
commands=$(grep '"command"' "$build/compile_commands.json")
if grep -o -- '-D *_FORTIFY_SOURCE=[0-9]*' <<<"$commands" |
  grep -vqx -- "-D_FORTIFY_SOURCE=$level" ||
  grep -vq -- "-D_FORTIFY_SOURCE=$level" <<<"$commands"; then
  printf 'not compiled with the packager'\''s _FORTIFY_SOURCE alone:\n%s\n' \
    "$commands"
  exit 1
fi

DESTDIR=$root run install.log cmake --install "$build"
export PKG_CONFIG_PATH=$root/usr/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=
read -r -a flags <<<"$(pkg-config --cflags --libs logtable)"
# The folders as they are, with the ".." of a relocatable file resolved.
got=()
for flag in "${flags[@]}"; do
  case $flag in
    -I* | -L*) got+=("${flag:0:2}$(realpath -m "${flag:2}")") ;;
    *) got+=("$flag") ;;
  esac
done
want="-I$root/usr/include/logtable -I$root/usr/include -L$root/usr/$libdir"
want+=" -llogtable"
[[ ${got[*]} == "$want" ]] ||
  { printf 'pkg-config gave\n  %s\nnot\n  %s\n' "${flags[*]}" "$want"; exit 1; }
run link.log "$cxx" "${cxxflag_words[@]}" -std=c++20 \
  -I"$here/consumer/shadow" -o "$tmp/by-pkg-config" \
  "$here/consumer/main.cpp" "${flags[@]}"
printed=$("$tmp/by-pkg-config")
table=$'Log Type   |Message\nINFO       |from an installed logtable'
[[ $printed == "$table"$'\n'"$table" ]] ||
  { printf 'the program printed:\n%s\n' "$printed"; exit 1; }
echo "built with -D_FORTIFY_SOURCE=$level alone, no warning; installed in" \
  "/usr/$libdir with DESTDIR; pkg-config: $want"
