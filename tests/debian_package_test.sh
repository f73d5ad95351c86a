#!/usr/bin/env bash
# debian_package_test.sh contents|install BUILD-DIR ARCHITECTURE VERSION
#
# contents: checks the Debian packages in BUILD-DIR/packages, logtable and
# logtable-dev: their checksums, their files and modes, their fields
# (Version VERSION, Architecture ARCHITECTURE), that the man page and the
# changelogs name VERSION, that lintian --pedantic finds no error or
# warning in them, and that hardening-check finds the program
# position-independent, stack-protected, fortified, with RELRO and
# immediate binding, and no stack clash protection missing where a frame
# needs it. (Its control-flow protection line says "no" whatever the
# program's own code: Debian 12's start files, Scrt1.o, crti.o and crtn.o,
# carry no IBT or SHSTK property, so no program linked with them is
# marked.)
#
# install: installs the package with dpkg, runs /usr/bin/logtable and removes
# the package again. That changes the machine, so it runs only as root on
# Debian and when asked, under CI=true or LOGTABLE_SYSTEM_TESTS=1; else it
# exits 77 (skipped).
set -euo pipefail
mode=$1
build=$2
architecture=$3
version=$4
# shellcheck source=support/artefacts.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/artefacts.sh"
table=$'Log Type   |Message\nINFO       |Hello World'
deb=$(artefact "$build/packages" "logtable_${version}_$architecture.deb")
dev=$(artefact "$build/packages" "logtable-dev_${version}_$architecture.deb")
multiarch=$(dpkg-architecture -a "$architecture" -q DEB_HOST_MULTIARCH 2>/dev/null)

# check_package DEB FILES FIELD:VALUE...: DEB holds FILES (one a line, in
# dpkg-deb's order), with the modes check_listing wants, and the fields
# given, besides Version, Priority and Architecture.
check_package() {
  local deb=$1 want=$2 listing files field got
  shift 2
  listing=$(dpkg-deb -c "$deb")
  check_listing "$listing"
  files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing")
  [[ $files == "$want" ]] ||
    { printf '%s: files:\n%s\n' "$(basename "$deb")" "$files"; exit 1; }
  for field in "$@" "Version:$version" Priority:optional \
    "Architecture:$architecture"; do
    got=$(dpkg-deb -f "$deb" "${field%%:*}")
    [[ $got == "${field#*:}" ]] ||
      { echo "$(basename "$deb"): wrong ${field%%:*}: $got"; exit 1; }
  done
}

case $mode in
  contents)
    check_package "$deb" './usr/bin/logtable
./usr/share/doc/logtable/changelog.Debian.gz
./usr/share/doc/logtable/copyright
./usr/share/lintian/overrides/logtable
./usr/share/man/man1/logtable.1.gz' Package:logtable Section:utils
    grep -q 'libc6 (>= ' <<<"$(dpkg-deb -f "$deb" Depends)" ||
      { echo "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
    grep -q 'aligned two-row table' <<<"$(dpkg-deb -f "$deb" Description)"

    lib=./usr/lib/$multiarch
    check_package "$dev" "./usr/include/logtable/utils/config.hpp
./usr/include/logtable/utils/io/buffer.hpp
./usr/include/logtable/utils/io/buffered_writer.hpp
./usr/include/logtable/utils/io/stdout.hpp
./usr/include/logtable/utils/io/writer.hpp
./usr/include/logtable/utils/system/log_model.hpp
./usr/include/logtable/utils/text/column_aligner.hpp
./usr/include/logtable/utils/text/format.hpp
./usr/include/logtable/utils/text/utf8.hpp
./usr/include/logtable/utils/version.hpp
$lib/cmake/logtable/logtableConfig.cmake
$lib/cmake/logtable/logtableConfigVersion.cmake
$lib/cmake/logtable/logtableTargets-release.cmake
$lib/cmake/logtable/logtableTargets.cmake
$lib/liblogtable_utils_system.a
$lib/pkgconfig/logtable.pc
./usr/share/doc/logtable-dev/changelog.Debian.gz
./usr/share/doc/logtable-dev/copyright
./usr/share/lintian/overrides/logtable-dev" Package:logtable-dev Section:libdevel

    report=$(lintian --pedantic "$deb" "$dev" 2>/dev/null) ||
      { printf 'lintian failed:\n%s\n' "$report"; exit 1; }
    if grep -E '^[EW]: ' <<<"$report"; then exit 1; fi

    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    dpkg-deb -x "$deb" "$tmp"
    doc=$tmp/usr/share
    grep -q "\"logtable ${version%-*}\"" <(gzip -dc "$doc/man/man1/logtable.1.gz") ||
      { echo "the man page does not say version ${version%-*}"; exit 1; }
    grep -q "^logtable ($version)" <(gzip -dc "$doc/doc/logtable/changelog.Debian.gz") ||
      { echo "the changelog's first entry is not for $version"; exit 1; }
    # It exits non-zero for the control-flow line (above).
    hardening=$(hardening-check "$tmp/usr/bin/logtable" || true)
    for want in 'Position Independent Executable: yes' 'Stack protected: yes' \
      'Fortify Source functions: yes' 'Read-only relocations: yes' \
      'Immediate binding: yes'; do
      grep -qF "$want" <<<"$hardening" ||
        { printf 'hardening-check:\n%s\n' "$hardening"; exit 1; }
    done
    if grep -q 'Stack clash protection: no' <<<"$hardening"; then
      printf 'hardening-check:\n%s\n' "$hardening"
      exit 1
    fi
    echo "$(basename "$deb"), $(basename "$dev"): files, fields, lintian and" \
      "hardening as expected"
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
    trap 'dpkg -r logtable >/dev/null 2>&1 || true' EXIT
    dpkg -i "$deb" >/dev/null
    got=$(/usr/bin/logtable)
    [[ $got == "$table" ]] || { printf '/usr/bin/logtable printed:\n%s\n' "$got"; exit 1; }
    dpkg -r logtable >/dev/null
    [[ ! -e /usr/bin/logtable ]] || { echo "/usr/bin/logtable left behind"; exit 1; }
    echo "installed with dpkg, ran and removed"
    ;;
esac
