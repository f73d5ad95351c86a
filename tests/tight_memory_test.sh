#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# tight_memory_test.sh PROGRAM: runs PROGRAM under every data limit from 0
# to 1 MiB and every address-space limit from 0 to 8 MiB, a page apart.
# Under each it must end with status 0, a prefix of the table on standard
# output and nothing on standard error, or fail before main runs.
#
# The table is the marker of main: nothing but main writes it, and main
# writes it before anything that could fail (printing it takes nothing
# from the heap). So a run that wrote none of it failed before main, in
# the system's loader or the C library's start-up; it may end with status
# 127 (the dynamic loader's exit, whatever it says on standard error) or
# by a crash, which is how the loaders end when they cannot map what they
# need, or the exec may fail (prlimit's 126). Never an abort, and no
# failure once the table has begun.
set -euo pipefail
program=$1
table=$'Log Type   |Message\nINFO       |Hello World\n'
err=$(mktemp)
trap 'rm -f "$err"' EXIT
counts=()

check() {
  local kind=$1 limit=$2 out status
  out=$(prlimit --"$kind=$limit" "$program" 2>"$err"; echo "status $?")
  status=${out##*status }
  out=${out%status *}
  local what
  what=$(head -c 200 "$err")
  if [[ $status == 0 && -z $what && $table == "$out"* ]]; then
    counts+=("$kind ok")
    return
  fi
  # main never ends with 127 and never writes to standard error: what is
  # there is the loader's.
  if [[ -z $out ]] && [[ $status == 127 || $status == 139 ]]; then
    counts+=("$kind loader")
    return
  fi
  # Under a limit too small for the arguments and environment the kernel
  # refuses the exec itself (E2BIG, "Argument list too long"), and prlimit
  # says so and ends with 126: the program never ran. A large environment
  # (a package build's) meets it at limits where a small one does not.
  if [[ -z $out && $status == 126 && $what == "prlimit: failed to execute "* ]]; then
    counts+=("$kind exec")
    return
  fi
  printf 'under --%s=%s: status %s, %s bytes out, standard error:\n%s\n' \
    "$kind" "$limit" "$status" "${#out}" "$what"
  exit 1
}

for ((limit = 0; limit <= 1 << 20; limit += 4096)); do check data "$limit"; done
for ((limit = 0; limit <= 8 << 20; limit += 4096)); do check as "$limit"; done
printf '%s\n' "${counts[@]}" | sort | uniq -c | tr '\n' ' '
echo
