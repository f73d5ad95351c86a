#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# run.sh: builds the benchmarks (Release) and runs them all: start-up
# instructions and size against the C reference, throughput of every message
# shape at 1 MiB and 64 MiB against memcpy, the aligner's instructions per
# byte against a quick two-pass aligner with the gain of each fast path,
# and in small writes, the aligner's wall time against memcpy's, WriteTable's
# instructions per byte for each shape, and peak memory for 64 MiB
# messages.
# Needs valgrind, GNU time and Google Benchmark (libbenchmark-dev).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench/bench
# Static-pie, as the release program and the start-up reference are.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLOGTABLE_STATIC=ON \
  -DLOGTABLE_BUILD_BENCH=ON -DLOGTABLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel >/dev/null
# The aligner at each level of LOGTABLE_FAST_PATHS below the default: a
# level's gain is the count at the level below over its own.
variants=()
for level in 5 4 3 2 1 0; do
  cmake -S "$root" -B "$build-level$level" -DCMAKE_BUILD_TYPE=Release \
    -DLOGTABLE_BUILD_BENCH=ON -DLOGTABLE_BUILD_TESTS=OFF -DLOGTABLE_PROGRAM=OFF \
    -DLOGTABLE_INSTALL=OFF -DLOGTABLE_FAST_PATHS=$level >/dev/null
  cmake --build "$build-level$level" --parallel --target bench_aligner >/dev/null
  variants+=("level$level=$build-level$level/bench/bench_aligner")
done

echo "== start-up"
"$root/bench/startup.sh" "$build/logtable"

echo
echo "== throughput (bytes of message per second, median of 5)"
# The median of five runs of each: this machine's timings are noisy.
"$build/bench/bench_throughput" --benchmark_format=csv \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  2>/dev/null |
  awk -F, '
    NR > 1 && $1 ~ /_median"$/ {
      gsub(/"/, "", $1)
      sub(/_median$/, "", $1)
      split($1, p, "/")
      bps[p[1], p[2]] = $6
      if (!(p[1] in seen)) { seen[p[1]] = 1; order[++n] = p[1] }
    }
    END {
      printf "  %-10s %12s %12s %8s %8s %9s %9s\n", "shape", "1 MiB",
             "64 MiB", "cost x", "vs copy", "/memcpy1", "/memcpy64"
      copy = bps["memcpy", "1MiB"] / bps["memcpy", "64MiB"]
      for (i = 1; i <= n; i++) {
        s = order[i]
        a = bps[s, "1MiB"]; b = bps[s, "64MiB"]
        printf "  %-10s %10.1fMB %10.1fMB %8.2f %8.2f %9.3f %9.3f\n", s,
               a / 1e6, b / 1e6, a / b, a / b / copy,
               a / bps["memcpy", "1MiB"], b / bps["memcpy", "64MiB"]
      }
      print "  cost x: cost per byte at 64 MiB over that at 1 MiB (goal: at most 1.3)"
      print "  vs copy: cost x over memcpy'"'"'s own, which leaves out the caches"
      print "  /memcpy: share of memcpy speed at that size (goal for plain: 0.25)"
    }'

echo
echo "== the aligner against a quick two-pass aligner, and each level of fast"
echo "   paths (level 6 is the default; level5 over it is the tab-less"
echo "   unfinished line's gain, level4 over level5 the large pages', 1.00 in"
echo "   instructions: bench/floor.sh times it; level3 over"
echo "   level4 the stored cells', level2 over level3 the room for small"
echo "   writes', level1 over level2 the scanner's, level0 over level1 the"
echo "   short copy's)"
"$root/bench/aligner.sh" "$build/bench/bench_aligner" "${variants[@]}"

echo
echo "== the options for a terminal, against every option off"
"$root/bench/options.sh" "$build/bench/bench_aligner"

echo
echo "== the aligner against memcpy, paired wall time at 64 MiB"
"$root/bench/floor.sh" "$build"

echo
echo "== instructions inside WriteTable per byte of a 1 MiB message (callgrind)"
"$root/bench/instructions.sh" "$build/bench/bench_instructions"

echo
echo "== memory"
"$build/bench/bench_memory"
