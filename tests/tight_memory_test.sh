#!/usr/bin/env bash
# tight_memory_test.sh PROGRAM: runs PROGRAM under every data limit from 0
# to 1 MiB and every address-space limit from 0 to 8 MiB (in steps of a
# few pages). Under each it must end with status 0, a prefix of the table
# on standard output and nothing on standard error, or fail in the system's
# loader before main runs, writing nothing of the table: the dynamic
# loader's "error while loading shared libraries" or glibc's "Fatal glibc
# error" (status 127), or a crash with nothing written, which is how
# glibc's loaders end when they cannot map what they need. Never an abort.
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
  local loader='(error while loading shared libraries|Fatal glibc error)'
  if [[ -z $out ]] && { [[ $status == 127 && $what =~ $loader ]] ||
    [[ $status == 139 && -z $what ]]; }; then
    counts+=("$kind loader")
    return
  fi
  printf 'under --%s=%s: status %s, %s bytes out, standard error:\n%s\n' \
    "$kind" "$limit" "$status" "${#out}" "$what"
  exit 1
}

for ((limit = 0; limit <= 1 << 20; limit += 8192)); do check data "$limit"; done
for ((limit = 0; limit <= 8 << 20; limit += 32768)); do check as "$limit"; done
printf '%s\n' "${counts[@]}" | sort | uniq -c | tr '\n' ' '
echo
