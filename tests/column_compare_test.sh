#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# column_compare_test.sh ALIGN: the example program with --terminal prints
# byte for byte what column(1) of util-linux prints, for tables whose lines
# all have as many tabs (there elastic blocks and whole columns agree):
# CJK, emoji and combining text, /etc/passwd, and ps's output; and with
# --right, what column -R prints, the last column included. column
# measures with glibc's wcwidth(),
# whose widths agree with the aligner's on this text (emoji presentation
# sequences, which wcwidth counts a column short, are left out).
set -euo pipefail
align=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8

# compare NAME [COLUMN-OPTIONS -- ALIGN-OPTIONS]: both over $tmp/NAME.tsv.
compare() {
  local name=$1 column_options=() align_options=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do column_options+=("$1"); shift; done
  (($# > 0)) && shift
  align_options=("$@")
  column -t -s $'\t' "${column_options[@]}" <"$tmp/$name.tsv" >"$tmp/want"
  "$align" --terminal "${align_options[@]}" <"$tmp/$name.tsv" >"$tmp/got"
  if ! cmp -s "$tmp/want" "$tmp/got"; then
    echo "$name ${align_options[*]}: the aligner and column(1) differ:"
    diff "$tmp/want" "$tmp/got" | head -20
    exit 1
  fi
  echo "$name ${align_options[*]}: $(wc -l <"$tmp/got") lines alike"
}

# Wide and combining characters, and emoji of two columns.
printf '%s\n' \
  $'\u540d\u524d\tLand\tScore' \
  $'\u5c71\u7530\u592a\u90ce\tJapan\t12' \
  $'Ren\u00e9e\tFrance\t7' \
  $'Rene\u0301e\tFrance\t1024' \
  $'\u6c5f\u6237\u5ddd\u4e71\u6b69 \U0001F600\t\uD55C\uAD6D\u002B\U0001F389\t3' \
  $'\uFF21\uFF22\uFF23\tfullwidth\t0' >"$tmp/text.tsv"
compare text
compare text -R 2 -- --right=2
compare text -R 1,2 -- --right=1,2
compare text -R 3 -- --right=3

# The machine's own tables.
tr ':' '\t' </etc/passwd >"$tmp/passwd.tsv"
compare passwd
compare passwd -R 3,4 -- --right=3,4
compare passwd -R 3,7 -- --right=3,7
ps -eo pid=,user=,comm= | awk -v OFS='\t' '{ print $1, $2, $3 }' >"$tmp/ps.tsv"
compare ps
compare ps -R 1 -- --right=1
