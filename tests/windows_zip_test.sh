#!/usr/bin/env bash
# windows_zip_test.sh BUILD-DIR: builds the Windows .zip with CPack and
# checks that it holds the program and the README, and nothing else.
set -euo pipefail
build=$1
out=$build/packages
rm -rf "$out"
(cd "$build" && cpack -G ZIP -B "$out" >/dev/null)
zip=$(ls "$out"/logtable-*-win64.zip)
files=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
top=$(basename "$zip" .zip)
want="$top/README.md"$'\n'"$top/bin/logtable.exe"
[[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }
echo "$(basename "$zip"): logtable.exe and README.md"
