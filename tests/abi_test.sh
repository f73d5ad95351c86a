#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# abi_test.sh LIBRARY BASELINE SYMBOLS: holds the built shared LIBRARY to
# its ABI baseline (abidw's description of the last released library, kept
# in the tree as BASELINE) and to the Debian symbols file SYMBOLS.
#
# - abidiff finds no change that breaks a program linked against the
#   baseline: a symbol removed, or changed where the types are known. A new
#   symbol is no break. A library with another SONAME than the baseline's
#   is a new ABI, which needs a new baseline (abidw --no-corpus-path).
# - The symbols the library exports are those SYMBOLS lists, no more and no
#   fewer: a change to the public API is written down there, and a
#   refactoring of private code changes neither.
# - abidiff sees a removed symbol: the library's own description with one
#   symbol taken out must fail against it, so that the first check is no
#   check that passes whatever it is given.
set -euo pipefail
library=$1
baseline=$2
symbols=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools it runs leave behind (lintian's caches) goes with it.
export TMPDIR=$tmp

soname=$(readelf -dW "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
base_soname=$(sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$baseline")
if [[ $soname != "$base_soname" ]]; then
  echo "the library's SONAME is $soname, the baseline's $base_soname: a new" \
    "ABI needs a new baseline (abidw --no-corpus-path $library)"
  exit 1
fi

# abidiff's status is a bit mask: 1 an error, 2 a usage error, 4 a change,
# 8 a change that breaks the ABI.
status=0
abidiff --no-show-locs "$baseline" "$library" >"$tmp/abidiff.txt" || status=$?
if ((status & 11)); then
  echo "abidiff (status $status) against $baseline:"
  cat "$tmp/abidiff.txt"
  exit 1
fi

exported=$(nm -D --defined-only "$library" | awk '{print $3}' |
  grep -Ev '^(__bss_start|_edata|_end)$' | sort -u)
listed=$(awk '/^ / {sub(/@.*/, "", $1); print $1}' "$symbols" | sort -u)
if [[ $exported != "$listed" ]]; then
  echo "the library's exports and $symbols differ (< exported, > listed):"
  diff <(c++filt <<<"$exported") <(c++filt <<<"$listed") || true
  exit 1
fi

abidw --no-corpus-path "$library" >"$tmp/now.abi"
first=$(grep -m 1 -o "<elf-symbol name='[^']*'" "$tmp/now.abi")
grep -vF "$first " "$tmp/now.abi" >"$tmp/one-less.abi"
status=0
abidiff "$tmp/now.abi" "$tmp/one-less.abi" >/dev/null || status=$?
if ((!(status & 8))); then
  echo "abidiff missed a removed symbol (status $status): ${first#*=}"
  exit 1
fi
echo "$soname: no break against $(basename "$baseline"); its" \
  "$(wc -l <<<"$exported") exports are those of $(basename "$symbols");" \
  "abidiff sees one taken out"
