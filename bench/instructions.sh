#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# instructions.sh INSTRUCTIONS-PROGRAM: counts with callgrind the
# instructions that WriteTable runs for a 1 MiB message of each shape, and
# prints them per byte of message. Counts repeat exactly for the same
# build, so two builds compare without noise.
set -euo pipefail
program=$1
shapes=$("$program" --list)
printf '  %-10s %14s %10s\n' shape instructions "per byte"
for shape in $shapes; do
  count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --toggle-collect='logtable::system::WriteTable(*' "$program" "$shape" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  awk -v s="$shape" -v n="$count" \
    'BEGIN { printf "  %-10s %14d %10.2f\n", s, n, n / 1048576 }'
done
