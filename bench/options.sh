#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# options.sh BENCH-ALIGNER: the cost of the aligner's options for a
# terminal, by callgrind, inside the one call, at 1 MiB: each option's
# instructions per byte against the same text with every option off
# (goals: terminal widths at most 1.10 on ASCII text and 1.3 on CJK;
# escapes of no width nothing on text without them, at most 1.3 on text
# coloured in every cell and on a list of OSC 8 links; both at most 1.5 on
# coloured words and on coloured CJK). Counts repeat exactly for the same build.
set -euo pipefail
program=$1

# count SHAPE KIND: the instructions inside RunAligner.
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --toggle-collect='*RunAligner*' "$program" "$1" "$2" 1 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# row SHAPE KIND GOAL WHAT
row() {
  local off on
  off=$(count "$1" aligner)
  on=$(count "$1" "$2")
  awk -v s="$1" -v k="$2" -v a="$off" -v b="$on" -v g="$3" -v w="$4" 'BEGIN {
    printf "  %-9s %-17s %8.2f %8.2f %6.3f  (goal %s, %s)\n",
      s, k, a / 1048576, b / 1048576, b / a, g, w }'
}

printf '  %-9s %-17s %8s %8s %6s\n' shape option off on ratio
row words terminal 1.10 "ASCII text"
row cjk terminal 1.3 "CJK text"
row words escapes 1.00 "no escapes in the text"
row coloured escapes 1.3 "every cell coloured"
row hyperlinks escapes 1.3 "OSC 8 links"
row coloured terminal+escapes 1.5 "both, coloured words"
row colouredcjk terminal+escapes 1.5 "both, coloured CJK"
echo "  (instructions per byte of text, every option off and the one named on)"
