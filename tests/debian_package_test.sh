#!/usr/bin/env bash
# debian_package_test.sh contents|install BUILD-DIR [ARCHITECTURE]
#
# contents: builds the Debian package with CPack and checks its files and
# fields (its Architecture ARCHITECTURE, by default this machine's), that lintian --pedantic finds no error or warning in it, and that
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
architecture=${3:-$(dpkg --print-architecture)}
out=$build/packages
table=$'Log Type   |Message\nINFO       |Hello World'

package() {
  ls "$out"/logtable_*_*.deb 2>/dev/null | head -n 1
}

case $mode in
  contents)
    rm -rf "$out"
    (cd "$build" && cpack -G DEB >/dev/null 2>&1)
    deb=$(package)
    [[ -n $deb ]] || { echo "no package made"; exit 1; }
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}')
    want='./usr/bin/logtable
./usr/share/doc/logtable/changelog.Debian.gz
./usr/share/doc/logtable/copyright
./usr/share/lintian/overrides/logtable
./usr/share/man/man1/logtable.1.gz'
    [[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }
    for field in Package:logtable Version:0.1.0-1 Section:utils \
      Priority:optional; do
      [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] ||
        { echo "wrong ${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}")"; exit 1; }
    done
    [[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
      { echo "wrong Architecture: $(dpkg-deb -f "$deb" Architecture)"; exit 1; }
    grep -q 'libc6 (>= ' <<<"$(dpkg-deb -f "$deb" Depends)" ||
      { echo "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
    grep -q 'aligned two-row table' <<<"$(dpkg-deb -f "$deb" Description)"

    report=$(lintian --pedantic "$deb" 2>/dev/null) ||
      { printf 'lintian failed:\n%s\n' "$report"; exit 1; }
    if grep -E '^[EW]: ' <<<"$report"; then exit 1; fi

    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    dpkg-deb -x "$deb" "$tmp"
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
    deb=$(package)
    trap 'dpkg -r logtable >/dev/null 2>&1 || true' EXIT
    dpkg -i "$deb" >/dev/null
    got=$(/usr/bin/logtable)
    [[ $got == "$table" ]] || { printf '/usr/bin/logtable printed:\n%s\n' "$got"; exit 1; }
    dpkg -r logtable >/dev/null
    [[ ! -e /usr/bin/logtable ]] || { echo "/usr/bin/logtable left behind"; exit 1; }
    echo "installed with dpkg, ran and removed"
    ;;
esac
