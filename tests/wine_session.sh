#!/bin/sh
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# wine_session.sh init|start|stop PREFIX WINE64 [MARKER]: makes the wine
# prefix that the Windows tests run in, or starts or stops the wine session
# they share.
#
# init makes the prefix once, before any test runs, so that the messages of
# wine's first start go to PREFIX.log and never into a test's output, and
# touches MARKER.
#
# Left to itself, the first wine program to start brings up a session: the
# wineserver and helper programs (services.exe, explorer.exe, ...) that
# inherit that program's standard output and error, and it shuts the
# session down a second or two after the last program ends. A test whose
# program brought one up is then held until the helpers let go of its
# output, and tests meet sessions coming and going. So the tests share one
# session for the whole run: start brings up a persistent server and its
# helpers, their output on /dev/null; stop ends them.
#
# wine64 runs with the kernel's address-space randomization off, as in the
# tests (cmake/mingw-w64-x86_64.cmake says why).
set -eu
prefix=$2
wine=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Debian's wine64 package keeps wineserver beside wine64, off the PATH.
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
run_wine() {
  if command -v setarch >/dev/null; then
    setarch -R "$wine" "$@"
  else
    "$wine" "$@"
  fi
}

case $1 in
  init)
    run_wine wineboot.exe --init >"$prefix.log" 2>&1
    "$server" -w
    touch "$4"
    ;;
  start)
    "$server" -k 2>/dev/null || true
    "$server" -p </dev/null >/dev/null 2>&1
    run_wine cmd.exe /c exit </dev/null >/dev/null 2>&1
    echo "wine session started in $prefix"
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    "$server" -w
    echo "wine session stopped"
    ;;
esac
