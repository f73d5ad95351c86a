#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# column.sh STDOUT-TABLE-PROGRAM: times the aligner over standard output,
# through a BufferedWriter and unbuffered, against `column -t -s TAB -o '|'`
# on the same 4 MiB table read from a file, into /dev/null and into a pipe
# that a reader drops, in pairs (bench/paired.c): each pair runs both
# commands, and the median of the pairs' ratios is the verdict (goal for the
# buffered one: at most 0.20 of column's time). An A/A line, two copies of
# one program, shows how far from 1.000 the same bytes come out. The
# programs are copied by cp into one folder first, so that the files under
# test are written the same way.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$1" "$tmp/ours"
cp "$1" "$tmp/ours-again"
cp "$(command -v column)" "$tmp/column"
cc -O2 -o "$tmp/paired" "$root/bench/paired.c"
runs=${LOGTABLE_PAIRED_RUNS:-21}

"$tmp/ours" --text >"$tmp/table.tsv"
"$tmp/ours" "$tmp/table.tsv" >"$tmp/ours.txt"
"$tmp/column" -t -s $'\t' -o '|' "$tmp/table.tsv" >"$tmp/column.txt"
cmp -s "$tmp/ours.txt" "$tmp/column.txt" ||
  echo "  (note: the output differs from column's)"
echo "  $(wc -l <"$tmp/table.tsv") lines, $(wc -c <"$tmp/table.tsv") bytes"

col=("$tmp/column" -t -s $'\t' -o '|' "$tmp/table.tsv")
for sink in null pipe; do
  flags=(-n "$runs")
  [[ $sink == pipe ]] && flags+=(-p)
  echo "  into $([[ $sink == pipe ]] && echo "a pipe" || echo /dev/null):"
  printf '    buffered against column:    '
  "$tmp/paired" "${flags[@]}" "$tmp/ours" "$tmp/table.tsv" -- "${col[@]}"
  printf '    unbuffered against column:  '
  "$tmp/paired" "${flags[@]}" "$tmp/ours" "$tmp/table.tsv" --unbuffered \
    -- "${col[@]}"
  printf '    buffered, A/A:              '
  "$tmp/paired" "${flags[@]}" "$tmp/ours" "$tmp/table.tsv" \
    -- "$tmp/ours-again" "$tmp/table.tsv"
done
