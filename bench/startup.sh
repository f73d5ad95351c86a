#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# startup.sh [LOGTABLE]: counts the whole-process instructions of the release
# logtable (static-pie, built here unless LOGTABLE names one) and of
# bench/reference.c (the same ten writes of the table, built
# and linked the same way: static-pie, the same hardening and link flags)
# with callgrind, and prints both, their ratio (goal: at most 1.10), each
# one's peak resident memory, and their paired wall times (bench/paired.c)
# beside an A/A line of two copies of logtable; then the sizes of both
# stripped (goal: at most 1.08). Both programs are copied by cp into one
# folder first, so that the files under test are written the same way:
# where a file came from changes how fast it starts.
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
    -DLOGTABLE_STATIC=ON -DLOGTABLE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build/release" --target logtable >/dev/null
  program=$build/release/logtable
fi
program=$(realpath "$program")
reference=$build/reference
# Built and linked as the program is (cmake/build_flags.cmake).
flags=(-O2 -fPIE -static-pie -fstack-protector-strong -D_FORTIFY_SOURCE=2
  -ffunction-sections -fdata-sections "-Wl,--gc-sections" "-Wl,-z,relro"
  "-Wl,-z,now" "-Wl,-z,noexecstack")
if cc "-Wl,-z,pack-relative-relocs" -x c -o /dev/null - \
  <<<'int main(void){}' 2>/dev/null; then
  flags+=("-Wl,-z,pack-relative-relocs")
fi
cc "${flags[@]}" -o "$reference" "$root/bench/reference.c"
cc -O2 -o "$build/paired" "$root/bench/paired.c"
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
cp "$program" "$copies/logtable"
cp "$program" "$copies/logtable-again"
cp "$reference" "$copies/reference"
program=$copies/logtable
reference=$copies/reference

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
    'BEGIN { printf "  ratio      %8.3f  (goal: at most 1.10)\n", a / b }'
  runs=${LOGTABLE_PAIRED_RUNS:-2000}
  printf '  wall, logtable against reference: '
  "${run[@]}" "$build/paired" -n "$runs" "$program" -- "$reference"
  printf '  wall, logtable against a copy (A/A): '
  "${run[@]}" "$build/paired" -n "$runs" "$program" -- "$copies/logtable-again"
done

strip -o "$copies/logtable.stripped" "$program"
strip -o "$copies/reference.stripped" "$reference"
lt_size=$(stat -c %s "$copies/logtable.stripped")
ref_size=$(stat -c %s "$copies/reference.stripped")
echo "stripped sizes:"
awk -v a="$lt_size" -v b="$ref_size" 'BEGIN {
  printf "  logtable %d bytes, reference %d bytes, ratio %.3f (goal: at most 1.08)\n",
    a, b, a / b }'
