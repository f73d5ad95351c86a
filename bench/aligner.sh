#!/usr/bin/env bash
# aligner.sh BENCH-ALIGNER [PLAIN-BENCH-ALIGNER]: checks that ColumnAligner
# and the quick aligner of bench/quick_aligner.hpp agree on every shape,
# then counts with callgrind the instructions of each per byte of a 1 MiB
# text, and prints their ratio (goal: at most 1.00 on every shape). Given a
# second program, built with LOGTABLE_FAST_PATHS=OFF, it prints its count
# too and the fast paths' gain: the plain build's count over the first's.
# Counts repeat exactly for the same build.
set -euo pipefail
program=$1
plain=${2:-}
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
[[ -n $plain ]] && printf ' %9s %7s' plain gain
printf '\n'
for shape in $("$program" --list); do
  ours=$(count "$program" "$shape" aligner)
  quick=$(count "$program" "$shape" quick)
  awk -v s="$shape" -v a="$ours" -v q="$quick" 'BEGIN {
    printf "  %-10s %9.2f %9.2f %7.2f", s, a / 1048576, q / 1048576, a / q }'
  if [[ -n $plain ]]; then
    slow=$(count "$plain" "$shape" aligner)
    awk -v a="$ours" -v p="$slow" 'BEGIN {
      printf " %9.2f %7.2f", p / 1048576, p / a }'
  fi
  printf '\n'
done
echo "  (instructions per byte; ratio: aligner over quick, goal at most 1.00)"
