#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# debian_package_test.sh contents|install BUILD-DIR ARCHITECTURE VERSION
#   CONFIG LIBRARY
#
# contents: checks the Debian packages in BUILD-DIR/packages: logtable,
# liblogtable-dev, logtable-align and, when LIBRARY is "shared", the
# library's own package liblogtable0.N: their checksums, their files and
# modes, their fields (Version VERSION, Architecture ARCHITECTURE, the dependencies
# between them), that the C library named in Depends has every version of
# it that the program and the library need (as the C library's symbols file
# dates them), the library's shlibs, symbols and ldconfig trigger, that the
# man page and the changelogs name VERSION, that lintian --pedantic finds
# nothing in them, and that hardening-check finds the program
# position-independent, stack-protected, fortified, with RELRO and
# immediate binding, and no stack clash protection missing where a frame
# needs it. (Its control-flow protection line says "no" whatever the
# program's own code: Debian 12's start files, Scrt1.o, crti.o and crtn.o,
# carry no IBT or SHSTK property, so no program linked with them is
# marked.) CONFIG is the build type as the CMake package's file names
# have it (release, none, ...).
#
# install: installs the packages the program needs with dpkg, runs
# /usr/bin/logtable and removes them again. That changes the machine, so it
# runs only as root on Debian and when asked, under CI=true or
# LOGTABLE_SYSTEM_TESTS=1; else it exits 77 (skipped).
set -euo pipefail
mode=$1
build=$2
architecture=$3
version=$4
config=$5
library=$6
# shellcheck source=support/artefacts.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/artefacts.sh"
table=$'Log Type   |Message\nINFO       |Hello World'
deb=$(artefact "$build/packages" "logtable_${version}_$architecture.deb")
dev=$(artefact "$build/packages" "liblogtable-dev_${version}_$architecture.deb")
align=$(artefact "$build/packages" "logtable-align_${version}_$architecture.deb")
# The library's own package, when it is shared; else both are empty.
libdeb='' libpackage=''
if [[ $library == shared ]]; then
  libdeb=$(artefact "$build/packages" \
    "liblogtable[0-9]*_${version}_$architecture.deb")
  libpackage=$(dpkg-deb -f "$libdeb" Package)
fi
multiarch=$(dpkg-architecture -a "$architecture" -q DEB_HOST_MULTIARCH 2>/dev/null)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools it runs leave behind (lintian's caches) goes with it.
export TMPDIR=$tmp

# check_package DEB FILES FIELD:VALUE...: DEB holds FILES (one a line, in
# dpkg-deb's order), with the modes check_listing wants, and the fields
# given, besides Version, Priority and Architecture.
check_package() {
  local deb=$1 want=$2 listing files field got
  shift 2
  listing=$(dpkg-deb -c "$deb")
  check_listing "$listing"
  files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing")
  [[ $files == "$want" ]] ||
    { printf '%s: files:\n%s\n' "$(basename "$deb")" "$files"; exit 1; }
  for field in "$@" "Version:$version" Priority:optional \
    "Architecture:$architecture"; do
    got=$(dpkg-deb -f "$deb" "${field%%:*}")
    [[ $got == "${field#*:}" ]] ||
      { echo "$(basename "$deb"): wrong ${field%%:*}: $got"; exit 1; }
  done
}

# check_libc DEB ROOT FILE: the libc6 that DEB depends on has every version
# of the C library that FILE (in ROOT, where DEB is unpacked) needs, as the
# C library's own symbols file dates them: a version with no symbol in it,
# such as GLIBC_ABI_DT_RELR, is as binding as GLIBC_2.34.
check_libc() {
  local deb=$1 root=$2 file=$3 depends least name since
  depends=$(dpkg-deb -f "$deb" Depends)
  least=$(grep -o 'libc6 (>= [^)]*)' <<<"$depends" | sed 's/.*>= //; s/)//') ||
    { echo "$(basename "$deb"): Depends names no libc6: $depends"; exit 1; }
  while read -r name; do
    since=$(awk -v n="$name@$name" '$1 == n {print $2; exit}' \
      "/var/lib/dpkg/info/libc6:$architecture.symbols")
    [[ -n $since ]] || { echo "$file needs $name, unknown to libc6"; exit 1; }
    dpkg --compare-versions "$least" ge "$since" ||
      { echo "$(basename "$deb"): Depends libc6 (>= $least), but $file" \
          "needs $name, which is in libc6 $since"; exit 1; }
  done < <(readelf -V --wide "$root/$file" |
    awk '/File: libc\.so\.6/ {libc = 1; next} /File:/ {libc = 0}
         libc && /Name:/ {print $3}')
}

lib=usr/lib/$multiarch
if [[ $library == shared ]]; then
  dev_library="./$lib/liblogtable.so"
else
  dev_library="./$lib/liblogtable.a"
fi

case $mode in
  contents)
    check_package "$deb" './usr/bin/logtable
./usr/share/doc/logtable/changelog.Debian.gz
./usr/share/doc/logtable/copyright
./usr/share/doc/logtable/logtable.spdx
./usr/share/man/man1/logtable.1.gz' Package:logtable Section:utils
    dpkg-deb -x "$deb" "$tmp/program"
    check_libc "$deb" "$tmp/program" usr/bin/logtable
    grep -q 'aligned two-row table' <<<"$(dpkg-deb -f "$deb" Description)"

    check_package "$align" './usr/bin/logtable-align
./usr/share/doc/logtable-align/changelog.Debian.gz
./usr/share/doc/logtable-align/copyright
./usr/share/doc/logtable-align/logtable.spdx
./usr/share/man/man1/logtable-align.1.gz' Package:logtable-align Section:utils
    dpkg-deb -x "$align" "$tmp/align"
    check_libc "$align" "$tmp/align" usr/bin/logtable-align
    grep -q "\"logtable ${version%-*}\"" \
      <(gzip -dc "$tmp/align/usr/share/man/man1/logtable-align.1.gz") ||
      { echo "logtable-align's man page does not say version ${version%-*}"; exit 1; }

    check_package "$dev" "./usr/include/logtable/utils/config.hpp
./usr/include/logtable/utils/io/buffer.hpp
./usr/include/logtable/utils/io/buffered_writer.hpp
./usr/include/logtable/utils/io/stdout.hpp
./usr/include/logtable/utils/io/writer.hpp
./usr/include/logtable/utils/system/log_model.hpp
./usr/include/logtable/utils/text/column_aligner.hpp
./usr/include/logtable/utils/text/format.hpp
./usr/include/logtable/utils/text/terminal_width.hpp
./usr/include/logtable/utils/text/utf8.hpp
./usr/include/logtable/utils/version.hpp
./$lib/cmake/logtable/logtableConfig.cmake
./$lib/cmake/logtable/logtableConfigVersion.cmake
./$lib/cmake/logtable/logtableTargets-$config.cmake
./$lib/cmake/logtable/logtableTargets.cmake
$dev_library
./$lib/pkgconfig/logtable.pc
./usr/share/doc/liblogtable-dev/changelog.Debian.gz
./usr/share/doc/liblogtable-dev/copyright
./usr/share/doc/liblogtable-dev/logtable.spdx" Package:liblogtable-dev Section:libdevel \
      Multi-Arch:same

    if [[ $library == shared ]]; then
      so=$(readelf -d "$build/liblogtable.so" |
        sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
      real=$(readlink "$build/$so")  # the file the SONAME links to
      # Debian Policy 8.1: libNAME.so.VERSION is packaged as libNAMEVERSION,
      # with a hyphen between them when NAME ends in a digit.
      base=${so%%.so.*}
      [[ $base == *[0-9] ]] && base+=-
      want=$(tr '_A-Z' '-a-z' <<<"$base${so#*.so.}")
      [[ $libpackage == "$want" ]] ||
        { echo "$libpackage is not named after the SONAME $so"; exit 1; }
      check_package "$libdeb" "./$lib/$so
./$lib/$real
./usr/share/doc/$libpackage/changelog.Debian.gz
./usr/share/doc/$libpackage/copyright
./usr/share/doc/$libpackage/logtable.spdx
./usr/share/lintian/overrides/$libpackage" "Package:$libpackage" \
        Section:libs Multi-Arch:same
      dpkg-deb -x "$libdeb" "$tmp/library"
      check_libc "$libdeb" "$tmp/library" "$lib/$real"
      dpkg-deb -e "$libdeb" "$tmp/control"
      name=${so%.so.*}
      grep -qx "$name ${so#*.so.} $libpackage (>= ${version%-*}.*)" \
        "$tmp/control/shlibs" ||
        { echo "shlibs:"; cat "$tmp/control/shlibs"; exit 1; }
      grep -qx "$so $libpackage #MINVER#" <(head -n 1 "$tmp/control/symbols") ||
        { echo "symbols:"; head -n 2 "$tmp/control/symbols"; exit 1; }
      grep -qx 'activate-noawait ldconfig' "$tmp/control/triggers" ||
        { echo "no ldconfig trigger"; exit 1; }
      # The program needs the library; -dev holds its link, so the very
      # version.
      for program in "$deb" "$align"; do
        grep -q "$libpackage (>= ${version%-*})" \
          <<<"$(dpkg-deb -f "$program" Depends)" ||
          { echo "$(basename "$program"): Depends" \
              "$(dpkg-deb -f "$program" Depends)"; exit 1; }
      done
      [[ $(dpkg-deb -f "$dev" Depends) == "$libpackage (= $version)" ]] ||
        { echo "liblogtable-dev: Depends $(dpkg-deb -f "$dev" Depends)"; exit 1; }
    fi

    check_lintian "$deb" "$dev" "$align" ${libdeb:+"$libdeb"}

    doc=$tmp/program/usr/share
    grep -q "\"logtable ${version%-*}\"" <(gzip -dc "$doc/man/man1/logtable.1.gz") ||
      { echo "the man page does not say version ${version%-*}"; exit 1; }
    grep -q "^logtable ($version)" <(gzip -dc "$doc/doc/logtable/changelog.Debian.gz") ||
      { echo "the changelog's first entry is not for $version"; exit 1; }
    check_spdx "$doc/doc/logtable/logtable.spdx" "logtable-${version%-*}"
    # check_hardening FILE WANT...: hardening-check finds each WANT in
    # FILE, and no stack clash protection missing. It exits non-zero for
    # the control-flow line (above).
    check_hardening() {
      local file=$1 hardening want
      shift
      hardening=$(hardening-check "$file" || true)
      for want in "$@" 'Stack protected: yes' 'Read-only relocations: yes' \
        'Immediate binding: yes'; do
        grep -qF "$want" <<<"$hardening" ||
          { printf 'hardening-check:\n%s\n' "$hardening"; exit 1; }
      done
      if grep -q 'Stack clash protection: no' <<<"$hardening"; then
        printf 'hardening-check:\n%s\n' "$hardening"
        exit 1
      fi
    }
    # The code that calls the C library's protected functions is the
    # library's, inside the program or beside it. hardening-check finds
    # fortification by the checked functions called (__memcpy_chk, ...),
    # which the compiler calls only where it knows an object's size; where
    # the code has no such call (the aligner's plain twins, as on arm64),
    # it says "no, only unprotected functions found!", and then the flags
    # the library was compiled with must carry -D_FORTIFY_SOURCE.
    fortified='Fortify Source functions: yes'
    if ! grep -qF "$fortified" <<<"$(hardening-check "$tmp/program/usr/bin/logtable" \
      ${real:+"$tmp/library/$lib/$real"} || true)"; then
      grep -rqs -e '-D_FORTIFY_SOURCE=' "$build/build.ninja" \
        "$build/CMakeFiles/logtable_library.dir/flags.make" ||
        { echo "neither checked functions nor -D_FORTIFY_SOURCE in $build"; exit 1; }
      fortified='Fortify Source functions: no, only unprotected functions found!'
    fi
    if [[ $library == shared ]]; then
      check_hardening "$tmp/program/usr/bin/logtable" \
        'Position Independent Executable: yes'
      check_hardening "$tmp/library/$lib/$real" "$fortified"
    else
      check_hardening "$tmp/program/usr/bin/logtable" \
        'Position Independent Executable: yes' "$fortified"
    fi
    check_hardening "$tmp/align/usr/bin/logtable-align" \
      'Position Independent Executable: yes'
    echo "$(basename "$deb"), $(basename "$dev"), $(basename "$align"):" \
      "files, fields, lintian and hardening as expected"
    ;;
  install)
    if [[ ${CI:-} != true && ${LOGTABLE_SYSTEM_TESTS:-} != 1 ]]; then
      echo "changes the machine: runs only under CI=true or LOGTABLE_SYSTEM_TESTS=1"
      exit 77
    fi
    if [[ $architecture != "$(dpkg --print-architecture)" ]]; then
      echo "a package for $architecture: not installed on this machine"
      exit 77
    fi
    if [[ $(id -u) != 0 ]] || ! command -v dpkg >/dev/null; then
      echo "not root on Debian: the package is not installed"
      exit 77
    fi
    if dpkg-query -W logtable >/dev/null 2>&1 || [[ -e /usr/bin/logtable ]]; then
      echo "logtable is installed already: left alone"
      exit 77
    fi
    trap 'dpkg -r logtable ${libpackage:+"$libpackage"} >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
    dpkg -i ${libdeb:+"$libdeb"} "$deb" >/dev/null
    got=$(/usr/bin/logtable)
    [[ $got == "$table" ]] || { printf '/usr/bin/logtable printed:\n%s\n' "$got"; exit 1; }
    dpkg -r logtable ${libpackage:+"$libpackage"} >/dev/null
    [[ ! -e /usr/bin/logtable ]] || { echo "/usr/bin/logtable left behind"; exit 1; }
    echo "installed with dpkg, ran and removed"
    ;;
esac
