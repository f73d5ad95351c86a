#!/usr/bin/env bash
# startup.sh [LOGTABLE]: counts the whole-process instructions of the release
# logtable and of bench/reference.c (the same ten writes of the table, built
# and linked the same way: static-pie, the same hardening and link flags)
# with callgrind, and prints both, their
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
    'BEGIN { printf "  ratio      %8.3f\n", a / b }'
  "${run[@]}" "$build/paired" "$program" "$reference" \
    "${LOGTABLE_PAIRED_RUNS:-2000}"
  echo "  (goal: a wall-time ratio of at most 1.05)"
done
