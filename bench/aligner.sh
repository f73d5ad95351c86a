#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# aligner.sh BENCH-ALIGNER [NAME=BENCH-ALIGNER...]: checks that ColumnAligner
# (given the text in one write, and in writes of 1, 7 and 64 bytes) and the
# quick two-pass aligner of bench/quick_aligner.hpp agree on every shape,
# then counts with callgrind the instructions of each per byte of a 1 MiB
# text, and prints their ratio (goal: at most 1.00 on every shape). Each
# further program, built with one fast path fewer than the one before it,
# gets a column: that fast path's gain, its build's count over the count
# of the program before it. Then the words shape in small writes, against
# one write (goals: at most 1.25 in 7-byte writes, 2 in 1-byte ones), with
# the same columns.
# Counts repeat exactly for the same build.
set -euo pipefail
program=$1
shift
"$program" --check

# count PROGRAM SHAPE KIND [PIECE]: the instructions inside RunAligner or
# RunQuick, for the text in one write or in writes of PIECE bytes.
count() {
  local fn=RunAligner
  [[ $3 == quick ]] && fn=RunQuick
  valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --toggle-collect="*$fn*" "$1" "$2" "$3" 1 "${4:-0}" 2>&1 |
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
  before=$ours
  for other in "$@"; do
    slow=$(count "${other#*=}" "$shape" aligner)
    awk -v a="$before" -v p="$slow" 'BEGIN { printf " %12.2f", p / a }'
    before=$slow
  done
  printf '\n'
done
echo "  (instructions per byte of text; ratio: the aligner's over the quick"
echo "  aligner's, goal at most 1.00; a named column: the instructions of"
echo "  that build over those of the one left of it, the gain of the fast"
echo "  path it leaves out)"
echo
echo "  words in small writes, instructions per byte and against one write"
one=$(count "$program" words aligner)
printf '  %-15s %9s %7s' writes aligner ratio
for other in "$@"; do printf ' %12s' "${other%%=*}"; done
printf '\n'
for piece in 64 7 1; do
  n=$(count "$program" words aligner "$piece")
  awk -v p="$piece" -v n="$n" -v o="$one" 'BEGIN {
    printf "  %3d-byte writes %9.2f %7.2f", p, n / 1048576, n / o }'
  before=$n
  for other in "$@"; do
    slow=$(count "${other#*=}" words aligner "$piece")
    awk -v a="$before" -v p="$slow" 'BEGIN { printf " %12.2f", p / a }'
    before=$slow
  done
  printf '\n'
done
echo "  (goals: at most 1.25 in 7-byte writes, at most 2 in 1-byte writes;"
echo "  a named column as above)"
