# shellcheck shell=bash
# Sourced by the tests that build projects: $tmp, a temporary folder that
# is removed on exit, and run LOG COMMAND..., which runs COMMAND with its
# output in $tmp/LOG and shows that output only if it fails.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {
  local log=$1
  shift
  "$@" >"$tmp/$log" 2>&1 || { cat "$tmp/$log"; exit 1; }
}
