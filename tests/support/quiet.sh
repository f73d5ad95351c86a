# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by the tests that build projects: $tmp, a temporary folder that
# is removed on exit, and run LOG COMMAND..., which runs COMMAND with its
# output in $tmp/LOG and shows that output only if it fails.
tmp=$(mktemp -d)
# The builds these tests make are their own: under a make of the caller's
# (a debhelper build's), a jobserver they cannot use would only add a
# warning to their logs.
unset MAKEFLAGS MFLAGS MAKELEVEL
trap 'rm -rf "$tmp"' EXIT

run() {
  local log=$1
  shift
  "$@" >"$tmp/$log" 2>&1 || { cat "$tmp/$log"; exit 1; }
}
