#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# rpm_package_test.sh BUILD-DIR VERSION RPMLINT-CONFIG: checks the RPM
# packages in BUILD-DIR/packages, logtable, logtable-libs, logtable-devel
# and logtable-align: their checksums, their files (Fedora's /usr/lib64, the
# licence of each marked as one), their Summary, License, URL and
# dependencies, and that rpmlint with RPMLINT-CONFIG reports nothing but
# the signature and packager tags that a local build cannot have.
set -euo pipefail
build=$1
version=$2
config=$3
# shellcheck source=support/artefacts.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/artefacts.sh"
# What the tools it runs leave behind goes with this folder.
TMPDIR=$(mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
arch=$(uname -m)
rpms=()
for package in logtable logtable-libs logtable-devel logtable-align; do
  rpms+=("$(artefact "$build/packages" "$package-$version-*.$arch.rpm")")
done

# check_rpm RPM FILES LICENCE: RPM holds FILES (one a line, sorted) and
# marks LICENCE as its licence.
check_rpm() {
  local files
  files=$(rpm -qpl "$1" | grep -v '^/usr/lib/\.build-id' | sort)
  [[ $files == "$2" ]] ||
    { printf '%s: files:\n%s\n' "$(basename "$1")" "$files"; exit 1; }
  [[ $(rpm -qpL "$1") == "$3" ]] ||
    { echo "$(basename "$1"): licence files: $(rpm -qpL "$1")"; exit 1; }
  local field
  for field in 'LICENSE=MIT' 'URL=https://*' 'SUMMARY=[A-Z]*'; do
    # shellcheck disable=SC2053
    [[ $(rpm -qp --qf "%{${field%%=*}}" "$1") == ${field#*=} ]] ||
      { echo "$(basename "$1"): ${field%%=*} is" \
          "$(rpm -qp --qf "%{${field%%=*}}" "$1")"; exit 1; }
  done
  if rpm -qp --qf '%{SUMMARY}\n%{DESCRIPTION}' "$1" | grep -q 'using CMake'; then
    echo "$(basename "$1"): CPack's boilerplate summary or description"
    exit 1
  fi
}

doc=/usr/share/doc
check_rpm "${rpms[0]}" "/usr/bin/logtable
/usr/share/doc/logtable
$doc/logtable/LICENSE
$doc/logtable/NEWS.md
$doc/logtable/README.md
$doc/logtable/logtable.spdx
/usr/share/man/man1/logtable.1.gz" "$doc/logtable/LICENSE"
so=$(cd "$build" && ls liblogtable.so.*.*.*)
check_rpm "${rpms[1]}" "/usr/lib64/${so%.*}
/usr/lib64/$so
/usr/share/doc/logtable-libs
/usr/share/doc/logtable-libs/logtable.spdx
/usr/share/licenses/logtable-libs
/usr/share/licenses/logtable-libs/LICENSE" \
  /usr/share/licenses/logtable-libs/LICENSE
headers=$(rpm -qpl "${rpms[2]}" | grep '^/usr/include/' | sort)
[[ $(grep -c '\.hpp$' <<<"$headers") == 11 ]] ||
  { printf 'logtable-devel headers:\n%s\n' "$headers"; exit 1; }
check_rpm "${rpms[2]}" "$headers
/usr/lib64/cmake/logtable
/usr/lib64/cmake/logtable/logtableConfig.cmake
/usr/lib64/cmake/logtable/logtableConfigVersion.cmake
/usr/lib64/cmake/logtable/logtableTargets-release.cmake
/usr/lib64/cmake/logtable/logtableTargets.cmake
/usr/lib64/liblogtable.so
/usr/lib64/pkgconfig/logtable.pc
/usr/share/doc/logtable-devel
/usr/share/doc/logtable-devel/README.md
/usr/share/doc/logtable-devel/logtable.spdx
/usr/share/licenses/logtable-devel
/usr/share/licenses/logtable-devel/LICENSE" \
  /usr/share/licenses/logtable-devel/LICENSE

check_rpm "${rpms[3]}" "/usr/bin/logtable-align
/usr/share/doc/logtable-align
/usr/share/doc/logtable-align/logtable.spdx
/usr/share/licenses/logtable-align
/usr/share/licenses/logtable-align/LICENSE
/usr/share/man/man1/logtable-align.1.gz" \
  /usr/share/licenses/logtable-align/LICENSE

# The programs need the library's package and its SONAME.
for program in "${rpms[0]}" "${rpms[3]}"; do
  requires=$(rpm -qpR "$program")
  for want in "logtable-libs >= ${version}" "${so%.*}()(64bit)" \
    'libc.so.6()(64bit)'; do
    grep -qxF "$want" <<<"$requires" ||
      { printf '%s requires no %s:\n%s\n' "$(basename "$program")" "$want" \
          "$requires"; exit 1; }
  done
done
# -devel the library of the very build, for its architecture.
isa=$(rpm --eval '%{?_isa}')
release=$(rpm -qp --qf '%{RELEASE}' "${rpms[1]}")
grep -qxF "logtable-libs$isa = $version-$release" <(rpm -qpR "${rpms[2]}") ||
  { printf 'logtable-devel requires:\n%s\n' "$(rpm -qpR "${rpms[2]}")"; exit 1; }

report=$(rpmlint --config "$config" "${rpms[@]}" 2>&1 || true)
findings=$(grep -E '^[^ ]+: [EWI]: ' <<<"$report" |
  grep -Ev ': E: (no-signature|no-packager-tag)$' || true)
[[ -z $findings ]] || { printf 'rpmlint:\n%s\n' "$report"; exit 1; }
grep -q '4 packages and 0 specfiles checked' <<<"$report" ||
  { printf 'rpmlint:\n%s\n' "$report"; exit 1; }
echo "$(basename -a "${rpms[@]}" | tr '\n' ' '): files, fields, requires;" \
  "rpmlint: no finding but the signature and packager"
