#!/usr/bin/env bash
# debian_package_test.sh contents|install BUILD-DIR: builds the Debian
# package with CPack and checks its files and metadata with dpkg-deb, or,
# run as root on Debian, installs it, runs /usr/bin/logtable and removes it
# again. Exits 77 (skipped) where it cannot install.
set -euo pipefail
mode=$1
build=$2
out=$build/packages
table=$'Log Type   |Message\nINFO       |Hello World'

package() {
  ls "$out"/logtable_*_*.deb 2>/dev/null | head -n 1
}

case $mode in
  contents)
    rm -rf "$out"
    (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
    deb=$(package)
    [[ -n $deb ]] || { echo "no package made"; exit 1; }
    files=$(dpkg-deb -c "$deb" | awk '{print $6}')
    want=$'./usr/\n./usr/bin/\n./usr/bin/logtable'
    [[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }
    for field in Package:logtable Version:0.1.0 Section:utils \
      Priority:optional; do
      [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] ||
        { echo "wrong ${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}")"; exit 1; }
    done
    [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]]
    [[ -n $(dpkg-deb -f "$deb" Maintainer) ]]
    dpkg-deb -f "$deb" Description | grep -q 'aligned two-row table'
    [[ -z $(dpkg-deb -f "$deb" Depends) ]] || { echo "has dependencies"; exit 1; }
    echo "$(basename "$deb"): contents and metadata as expected"
    ;;
  install)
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
