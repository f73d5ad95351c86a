#!/usr/bin/env bash
# startup.sh [LOGTABLE]: counts the whole-process instructions of the release
# logtable and of bench/reference.c (the same ten writes of the table,
# linked the same way: static-pie) with callgrind, and prints both, their
# ratio, each one's peak resident memory, and the median of their paired
# wall times.
# Instruction counts repeat exactly for the same binary and environment,
# however busy the machine is; glibc's start-up reads the environment, so
# both run with the same one: the caller's, and empty.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
mkdir -p "$build"
program=${1:-}
if [[ -z $program ]]; then
  cmake -S "$root" -B "$build/release" -DCMAKE_BUILD_TYPE=Release \
    -DLOGTABLE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build/release" --target logtable >/dev/null
  program=$build/release/logtable
fi
program=$(realpath "$program")
reference=$build/reference
cc -O2 -fPIE -static-pie -o "$reference" "$root/bench/reference.c"
cc -O2 -o "$build/paired" "$root/bench/paired.c"

instructions() {
  "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$target" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

peak_kib() {
  /usr/bin/time -v "$target" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p'
}

for env_kind in caller empty; do
  if [[ $env_kind == caller ]]; then
    run=(env)
    label="caller's environment ($(env | wc -l) variables)"
  else
    run=(env -i)
    label="empty environment"
  fi
  target=$program
  lt=$(instructions "${run[@]}")
  lt_kib=$(peak_kib)
  target=$reference
  ref=$(instructions "${run[@]}")
  ref_kib=$(peak_kib)
  echo "$label:"
  printf '  %-10s %8d instructions  %6d KiB peak resident\n' \
    logtable "$lt" "$lt_kib" reference "$ref" "$ref_kib"
  awk -v a="$lt" -v b="$ref" \
    'BEGIN { printf "  ratio      %8.3f (goal: at most 1.10)\n", a / b }'
  "${run[@]}" "$build/paired" "$program" "$reference" \
    "${LOGTABLE_PAIRED_RUNS:-2000}"
done
