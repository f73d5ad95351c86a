#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# floor.sh BUILD-DIR: the aligner against the floor, in paired wall time
# (bench/paired.c): bench_stdout_table aligning a 64 MiB text of the words
# and the plain shapes of bench_aligner into /dev/null, through a
# BufferedWriter, against the same program copying the same file by memcpy
# (goals: words at most 3 times the copy's time, plain text at most 1.2),
# with an A/A line of two copies of the copy for each. Both read the file
# the same way; the programs are copied by cp into one folder first, so
# that the files under test are written the same way.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$build/bench/bench_stdout_table" "$tmp/table"
cp "$build/bench/bench_stdout_table" "$tmp/table-again"
cc -O2 -o "$tmp/paired" "$root/bench/paired.c"
runs=${LOGTABLE_PAIRED_RUNS:-21}
for shape in words plain71; do
  "$build/bench/bench_aligner" --text "$shape" 64 >"$tmp/$shape.txt"
  echo "  $shape, 64 MiB into /dev/null:"
  printf '    aligned against copied: '
  "$tmp/paired" -n "$runs" "$tmp/table" "$tmp/$shape.txt" \
    -- "$tmp/table-again" "$tmp/$shape.txt" --copy
  printf '    copied, A/A:            '
  "$tmp/paired" -n "$runs" "$tmp/table" "$tmp/$shape.txt" --copy \
    -- "$tmp/table-again" "$tmp/$shape.txt" --copy
done
