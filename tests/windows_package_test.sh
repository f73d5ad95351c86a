#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# windows_package_test.sh BUILD-DIR PROGRAM OBJDUMP VERSION: checks the
# Windows .zip in BUILD-DIR/packages: its checksum, that it holds the
# program, the licence, the README and the notices of the runtime
# libraries inside the program with their licence texts, and nothing else,
# and their modes, the program stripped; and that the program imports only
# KERNEL32.dll, msvcrt.dll and ADVAPI32.dll (for libssp's guard), has the
# stack protector, keeps ASLR, high-entropy ASLR and NX, and carries a
# version resource and an application manifest.
set -euo pipefail
build=$1
program=$2
objdump=$3
version=$4
# shellcheck source=support/artefacts.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/artefacts.sh"
zip=$(artefact "$build/packages" "logtable-$version-win64.zip")
listing=$(cmake -E tar tvf "$zip")
check_listing "$listing"
files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sort)
top=$(basename "$zip" .zip)
want="$top/LICENSE
$top/README.md
$top/THIRD-PARTY-NOTICES.txt
$top/bin/logtable-align.exe
$top/bin/logtable.exe
$top/logtable.spdx"
[[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools it runs leave behind (lintian's caches) goes with it.
export TMPDIR=$tmp
(cd "$tmp" && cmake -E tar xf "$zip")
check_spdx "$tmp/$top/logtable.spdx" "$top" "$tmp/$top/THIRD-PARTY-NOTICES.txt"
check_notices "$tmp/$top/THIRD-PARTY-NOTICES.txt" libstdc++.a libgcc.a \
  libssp.a libwinpthread.a libmingwex.a libmsvcrt.a
# The packaged program is stripped; the build's keeps its symbols.
if "$objdump" -t "$tmp/$top/bin/logtable.exe" | grep -q __stack_chk_fail; then
  echo "the packaged program is not stripped"
  exit 1
fi

headers=$("$objdump" -p "$program")
# Self-contained: only DLLs that every Windows has.
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort)
[[ $imports == $'ADVAPI32.dll\nKERNEL32.dll\nmsvcrt.dll' ]] ||
  { printf '%s imports:\n%s\n' "$program" "$imports"; exit 1; }
# Hardened as the Linux program is: a stack protector, whose guard and
# failure come from libssp.
symbols=$("$objdump" -t "$program")
for symbol in __stack_chk_fail __stack_chk_guard; do
  grep -q " $symbol\$" <<<"$symbols" ||
    { echo "$program: no $symbol: built without the stack protector"; exit 1; }
done
characteristics=0x$(sed -n 's/^DllCharacteristics[[:space:]]*//p' <<<"$headers")
# HIGH_ENTROPY_VA 0x20, DYNAMIC_BASE 0x40, NX_COMPAT 0x100
for flag in 0x20 0x40 0x100; do
  ((characteristics & flag)) ||
    { echo "$program: DllCharacteristics $characteristics lacks $flag"; exit 1; }
done
# Resource types 0x10 (version information) and 0x18 (manifest), at the top
# of the resource directory.
for type in 000010 000018; do
  grep -Eq "^0[0-9a-f]{2}   Entry: ID: 0x$type" <<<"$headers" ||
    { echo "$program: no resource of type 0x$type"; exit 1; }
done
grep -qx 'logtable' <<<"$(strings -el "$program")" ||
  { echo "$program: no product name in its version information"; exit 1; }
echo "$(basename "$zip"): checksum, files, modes, runtime notices; imports" \
  "$(tr '\n' ' ' <<<"$imports"); stack protector, ASLR, NX," \
  "version, manifest"
