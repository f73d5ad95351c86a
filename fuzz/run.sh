#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# run.sh FUZZER CORPUS WORK-DIR: runs FUZZER for LOGTABLE_FUZZ_RUNS inputs
# (default 350,000) over a copy of the seed corpus CORPUS in WORK-DIR. A
# crash or a divergence from the model fails, and leaves the input that
# caused it in WORK-DIR.
set -euo pipefail
fuzzer=$1
seeds=$2
work=$3
runs=${LOGTABLE_FUZZ_RUNS:-350000}
rm -rf "$work"
mkdir -p "$work/corpus"
cp "$seeds"/* "$work/corpus/"
if ! "$fuzzer" -runs="$runs" -max_len=4096 -artifact_prefix="$work/" \
  "$work/corpus" >"$work/fuzz.log" 2>&1; then
  tail -n 40 "$work/fuzz.log"
  echo "the fuzzer found a failing input; see $work/"
  exit 1
fi
grep -E '^Done [0-9]+ runs' "$work/fuzz.log"
