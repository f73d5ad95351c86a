#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# abi_test.sh LIBRARY TYPED BASELINE SYMBOLS [DEBUG-DIR]: holds the built
# shared LIBRARY to its ABI baseline (abidw's description of the last
# released library, its types included, kept in the tree as BASELINE) and
# to the Debian symbols file SYMBOLS. TYPED is the same library built with
# debug information, which LIBRARY, as packaged, has not; or, with
# DEBUG-DIR, the library whose debug information was split off there (a
# package's, with its -dbgsym package's /usr/lib/debug).
#
# - abidiff finds no change at all between the baseline and TYPED: no
#   symbol removed or added, no public type changed (a field added to
#   AlignerSettings, another size of the aligner's block). A change is
#   written down in a new baseline, and one that breaks programs linked
#   against the old one comes with a new SONAME. What only the library's
#   inside uses changes nothing here.
# - The symbols LIBRARY exports are those SYMBOLS lists, no more and no
#   fewer: a change to the public API is written down there, and a
#   refactoring of private code changes neither.
# - The checks check: the baseline describes the public types, and
#   abidiff sees a symbol taken out of the library's own description.
set -euo pipefail
library=$1
typed=$2
baseline=$3
symbols=$4
debug=()
[[ -z ${5:-} ]] || debug=(--d2 "$5")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools it runs leave behind (lintian's caches) goes with it.
export TMPDIR=$tmp
renew="abidw --no-corpus-path --no-show-locs $typed >$baseline"

soname=$(readelf -dW "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
base_soname=$(sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$baseline")
if [[ $soname != "$base_soname" ]]; then
  echo "the library's SONAME is $soname, the baseline's $base_soname: a new" \
    "ABI needs a new baseline ($renew)"
  exit 1
fi
if ! grep -q "<class-decl name='AlignerSettings'.*size-in-bits" "$baseline"; then
  echo "$baseline has no types: make it of a library with debug" \
    "information ($renew)"
  exit 1
fi

# abidiff's status is a bit mask: 1 an error, 2 a usage error, 4 a change,
# 8 a change that breaks the ABI.
status=0
abidiff --no-show-locs --suppressions "$(dirname "$baseline")/private.suppr" \
  "${debug[@]}" "$baseline" "$typed" >"$tmp/abidiff.txt" || status=$?
if ((status != 0)); then
  echo "abidiff (status $status) against $baseline:"
  cat "$tmp/abidiff.txt"
  echo "a change to the ABI is written down in a new baseline ($renew)," \
    "and one that breaks it comes with a new SONAME"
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
echo "$soname: its types and symbols are $(basename "$baseline")'s; its" \
  "$(wc -l <<<"$exported") exports are those of $(basename "$symbols");" \
  "abidiff sees one taken out"
