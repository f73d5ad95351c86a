#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# tarball_test.sh BUILD-DIR PROGRAM VERSION: checks the .tar.gz of the
# static program in BUILD-DIR/packages: its checksum, its files and their
# modes, that its man page names VERSION and its runtime notices hold the
# licence texts (check_notices), and that its program is stripped; and
# checks with readelf that
# the program is self-contained and hardened: a static position-independent
# executable (no interpreter, no shared libraries), RELRO with immediate
# binding, a stack that is not executable, and the stack protector in use.
set -euo pipefail
build=$1
program=$2
version=$3
# shellcheck source=support/artefacts.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/artefacts.sh"
tarball=$(artefact "$build/packages" "logtable-$version-linux-*.tar.gz")
top=$(basename "$tarball" .tar.gz)
listing=$(cmake -E tar tvf "$tarball")
check_listing "$listing"
files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sort)
want="$top/bin/logtable
$top/bin/logtable-align
$top/share/doc/logtable/LICENSE
$top/share/doc/logtable/NEWS.md
$top/share/doc/logtable/README.md
$top/share/doc/logtable/THIRD-PARTY-NOTICES.txt
$top/share/doc/logtable/logtable.spdx
$top/share/man/man1/logtable-align.1.gz
$top/share/man/man1/logtable.1.gz"
[[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools it runs leave behind (lintian's caches) goes with it.
export TMPDIR=$tmp
tar xzf "$tarball" -C "$tmp"
doc=$tmp/$top/share/doc/logtable
grep -q "\"logtable $version\"" <(gzip -dc "$tmp/$top/share/man/man1/logtable.1.gz") ||
  { echo "the man page does not say version $version"; exit 1; }
grep -q "^## $version" "$doc/NEWS.md" ||
  { echo "NEWS.md has no entry for $version"; exit 1; }
check_notices "$doc/THIRD-PARTY-NOTICES.txt" libc.a libstdc++.a libgcc.a
check_spdx "$doc/logtable.spdx" "$top" "$doc/THIRD-PARTY-NOTICES.txt"
# The packaged program is stripped; the build's keeps its symbols.
if readelf -SW "$tmp/$top/bin/logtable" | grep -q '\.symtab'; then
  echo "the packaged program is not stripped"
  exit 1
fi

fail() { echo "$program: $*"; exit 1; }
header=$(readelf -h "$program")
segments=$(readelf -lW "$program")
dynamic=$(readelf -d "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "not position-independent"
grep -q 'INTERP' <<<"$segments" && fail "has an interpreter: not static"
grep -q '(NEEDED)' <<<"$dynamic" && fail "needs shared libraries"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO"
grep -q 'BIND_NOW' <<<"$dynamic" || fail "no immediate binding"
grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "not marked PIE"
grep -Eq 'GNU_STACK.* RW ' <<<"$segments" || fail "executable stack"
grep -q __stack_chk_fail <<<"$(readelf -sW "$program")" ||
  fail "no stack protector"
echo "$(basename "$tarball"): checksum, files, modes, version, runtime" \
  "notices; static-pie, hardened"
