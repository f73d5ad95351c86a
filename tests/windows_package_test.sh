#!/usr/bin/env bash
# windows_package_test.sh BUILD-DIR PROGRAM OBJDUMP: builds the Windows .zip
# with CPack and checks that it holds the program, the licence and the
# README, and nothing else; and that the program keeps ASLR, high-entropy
# ASLR and NX and carries a version resource and an application manifest.
set -euo pipefail
build=$1
program=$2
objdump=$3
out=$build/packages
rm -rf "$out"
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$out"/logtable-*-win64.zip)
files=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
top=$(basename "$zip" .zip)
want="$top/LICENSE
$top/README.md
$top/bin/logtable.exe"
[[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }

headers=$("$objdump" -p "$program")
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
echo "$(basename "$zip"): program, licence, README; ASLR, NX, version, manifest"
