#!/usr/bin/env bash
# debian_package_test.sh contents|install BUILD-DIR ARCHITECTURE VERSION
#
# contents: checks the Debian package in BUILD-DIR/packages: its checksum,
# its files and their modes, its fields (Version VERSION, Architecture
# ARCHITECTURE), that its man page and changelog name VERSION, that
# lintian --pedantic finds no error or warning in it, and that
# hardening-check finds its program position-independent, stack-protected,
# with RELRO and immediate binding.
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

case $mode in
  contents)
    listing=$(dpkg-deb -c "$deb")
    check_listing "$listing"
    files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing")
    want='./usr/bin/logtable
./usr/share/doc/logtable/changelog.Debian.gz
./usr/share/doc/logtable/copyright
./usr/share/lintian/overrides/logtable
./usr/share/man/man1/logtable.1.gz'
    [[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }
    for field in Package:logtable "Version:$version" Section:utils \
      Priority:optional "Architecture:$architecture"; do
      [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] ||
        { echo "wrong ${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}")"; exit 1; }
    done
    grep -q 'libc6 (>= ' <<<"$(dpkg-deb -f "$deb" Depends)" ||
      { echo "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
    grep -q 'aligned two-row table' <<<"$(dpkg-deb -f "$deb" Description)"

    report=$(lintian --pedantic "$deb" 2>/dev/null) ||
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
    # It exits non-zero for checks not asked for here (fortified calls: the
    # program makes no libc call that could be).
    hardening=$(hardening-check "$tmp/usr/bin/logtable" || true)
    for want in 'Position Independent Executable: yes' 'Stack protected: yes' \
      'Read-only relocations: yes' 'Immediate binding: yes'; do
      grep -qF "$want" <<<"$hardening" ||
        { printf 'hardening-check:\n%s\n' "$hardening"; exit 1; }
    done
    echo "$(basename "$deb"): files, fields, lintian and hardening as expected"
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
