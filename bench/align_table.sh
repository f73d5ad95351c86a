#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# align_table.sh LOGTABLE-ALIGN BENCH-ALIGNER: logtable-align -t against
# column -t (util-linux) on the same 64 MiB of words split by spaces, read
# from a file into /dev/null, in paired wall time (bench/paired.c; goal: at
# most 0.10 of column's time), with an A/A line, and the peak resident
# memory of each against the text (goal: at most 1.5 times it); the two
# outputs must be the same bytes. The programs are copied by cp into one
# folder first, so that the files under test are written the same way.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$1" "$tmp/ours"
cp "$1" "$tmp/ours-again"
cp "$(command -v column)" "$tmp/column"
cc -O2 -o "$tmp/paired" "$root/bench/paired.c"
runs=${LOGTABLE_PAIRED_RUNS:-5}
export LC_ALL=C.UTF-8

"$2" --text words 64 | tr '\t' ' ' >"$tmp/words.txt"
"$tmp/ours" -t "$tmp/words.txt" >"$tmp/ours.txt"
"$tmp/column" -t "$tmp/words.txt" >"$tmp/column.txt"
cmp -s "$tmp/ours.txt" "$tmp/column.txt" ||
  { echo "error: the output differs from column's" >&2; exit 1; }
size=$(wc -c <"$tmp/words.txt")
echo "  words, $size bytes, into /dev/null:"
printf '    -t against column -t: '
"$tmp/paired" -n "$runs" "$tmp/ours" -t "$tmp/words.txt" -- \
  "$tmp/column" -t "$tmp/words.txt"
printf '    -t, A/A:              '
"$tmp/paired" -n "$runs" "$tmp/ours" -t "$tmp/words.txt" -- \
  "$tmp/ours-again" -t "$tmp/words.txt"
for program in ours column; do
  kib=$( { /usr/bin/time -f '%M' "$tmp/$program" -t "$tmp/words.txt" \
    >/dev/null; } 2>&1)
  awk -v p="$program" -v k="$kib" -v s="$size" 'BEGIN {
    printf "    peak resident, %-6s %8.1f MiB, %5.2f times the text\n",
      p, k / 1024, k * 1024 / s }'
done
