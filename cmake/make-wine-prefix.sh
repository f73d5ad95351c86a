#!/bin/sh
# make-wine-prefix.sh PREFIX WINE64 MARKER: makes a wine prefix once, before
# any test runs, so that the messages of wine's first start go to a log and
# never into a test's output.
set -eu
prefix=$1
wine=$2
marker=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all
"$wine" wineboot.exe --init >"$prefix.log" 2>&1
# Debian's wine64 package keeps wineserver beside wine64, off the PATH.
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
"$server" -w
touch "$marker"
