#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# debhelper_build.sh WORK-DIR: builds the Debian packages the way Debian
# builds them: the tracked files of this tree are copied to
# WORK-DIR/logtable with packaging/debian as its debian/, and
# `dpkg-buildpackage -us -uc -b` builds them there (dh with CMake, the
# packager's build type and flags, the library shared, every test on).
# Then checks what the build made, which the package build itself does not
# (it runs the unit tests alone): that the packages are the three of a
# shared library's split, that the program depends on the library as its
# shlibs say, that lintian --pedantic finds nothing in them, and that the
# packaged library holds to its ABI baseline and symbols file
# (tests/abi_test.sh, its types read from its -dbgsym package).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../tests/support/artefacts.sh
source "$root/tests/support/artefacts.sh"
work=$1
rm -rf "$work"
mkdir -p "$work/logtable"
(cd "$root" && git ls-files -z | tar --null -T - -cf -) |
  tar -x -C "$work/logtable"
cp -r "$root/packaging/debian" "$work/logtable/debian"
cd "$work/logtable"
# A package build must not change the machine: the test that installs the
# packages is left out, as it is outside CI.
env -u CI -u LOGTABLE_SYSTEM_TESTS \
  DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b

cd "$work"
version=$(dpkg-parsechangelog -l logtable/debian/changelog -S Version)
arch=$(dpkg --print-architecture)
library=$(sed -n 's/^Package: \(liblogtable[0-9].*\)/\1/p' logtable/debian/control)
debs=()
for package in logtable logtable-align "$library" liblogtable-dev; do
  deb=${package}_${version}_$arch.deb
  [[ -f $deb ]] || { echo "error: no $deb" >&2; ls >&2; exit 1; }
  debs+=("$deb")
done
depends=$(dpkg-deb -f "logtable_${version}_$arch.deb" Depends)
grep -q "$library (>= ${version%-*})" <<<"$depends" ||
  { echo "error: logtable Depends: $depends" >&2; exit 1; }
check_lintian "${debs[@]}"
rm -rf abi && mkdir abi
dpkg-deb -x "${library}_${version}_$arch.deb" abi/library
dpkg-deb -x "${library}-dbgsym_${version}_$arch.deb" abi/debug
so=$(find abi/library -name 'liblogtable*.so.*.*.*')
soname=$(readelf -dW "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
"$root/tests/abi_test.sh" "$so" "$so" "$root/packaging/abi/$soname.abi" \
  "$root/packaging/debian/$library.symbols" abi/debug/usr/lib/debug
echo "dpkg-buildpackage: ${debs[*]}; lintian --pedantic: nothing;" \
  "the library's ABI and symbols: its baseline's"
