#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# aligner.sh BENCH-ALIGNER [NAME=BENCH-ALIGNER...]: checks that ColumnAligner
# and the quick two-pass aligner of bench/quick_aligner.hpp agree on every
# shape, then counts with callgrind the instructions of each per byte of a
# 1 MiB text, and prints their ratio (goal: at most 1.00 on every shape).
# Each further program, built with some fast path off, gets a column: that
# fast path's gain, its build's count over the first's. Counts repeat
# exactly for the same build.
set -euo pipefail
program=$1
shift
"$program" --check

# count PROGRAM SHAPE KIND: the instructions inside RunAligner or RunQuick.
count() {
  local fn=RunAligner
  [[ $3 == quick ]] && fn=RunQuick
  valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --toggle-collect="*$fn*" "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '  %-10s %9s %9s %7s' shape aligner quick ratio
for other in "$@"; do printf ' %12s' "${other%%=*}"; done
printf '\n'
for shape in $("$program" --list); do
  ours=$(count "$program" "$shape" aligner)
  quick=$(count "$program" "$shape" quick)
  awk -v s="$shape" -v a="$ours" -v q="$quick" 'BEGIN {
    printf "  %-10s %9.2f %9.2f %7.2f", s, a / 1048576, q / 1048576, a / q }'
  for other in "$@"; do
    slow=$(count "${other#*=}" "$shape" aligner)
    awk -v a="$ours" -v p="$slow" 'BEGIN { printf " %12.2f", p / a }'
  done
  printf '\n'
done
echo "  (instructions per byte of text; ratio: the aligner's over the quick"
echo "  aligner's, goal at most 1.00; a named column: the instructions with"
echo "  that fast path off over those with all on, its gain)"
