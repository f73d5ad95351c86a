#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# align_table_test.sh PROGRAM COLUMN: logtable-align -t against util-linux's
# column -t, byte for byte: on files of this machine (dpkg -l, ls -l,
# getent passwd split at colons, /etc/services) and on tables of CJK,
# combining and fullwidth text, with -s, -o, -R (the last column
# included), -N, -H and -L, and without a final line feed; and -t's usage
# errors.
set -euo pipefail
program=$1
column=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export LC_ALL=C.UTF-8

fail() { printf '%s\n' "$@" >&2; exit 1; }
compared=0
# same FILE ARGS...: both print the same bytes for FILE.
same() {
  local file=$1
  shift
  "$program" -t "$@" "$file" >ours.txt || fail "logtable-align -t $* $file failed"
  "$column" -t "$@" "$file" >theirs.txt
  cmp -s ours.txt theirs.txt ||
    fail "-t $* on $file differs from column:" "$(diff ours.txt theirs.txt | head -n 20)"
  compared=$((compared + 1))
}

ls -l /usr/bin >ls.txt
getent passwd >passwd.txt || cp /etc/passwd passwd.txt
if command -v dpkg >/dev/null; then dpkg -l >dpkg.txt; else cp ls.txt dpkg.txt; fi
if [[ -r /etc/services ]]; then cp /etc/services services.txt; else cp ls.txt services.txt; fi
printf '名前 ｆｕｌｌ e\xCC\x81\nab 12 ×\nx\n\n  indented   wide\tspaced  \n \t \nend\n' \
  >wide.txt
printf 'name,size,note\n名前,12,\n,,\nab,100,ｘ' >nolf.csv

same ls.txt
same ls.txt -R 5 -H 1,2
same dpkg.txt
same services.txt -L
same passwd.txt -s :
same passwd.txt -s : -N user,pw,uid,gid,gecos,home,shell -H pw,gecos -R uid,gid
same passwd.txt -s : -o ' | ' -R 7
same wide.txt
same wide.txt -R 3
same wide.txt -R 1,2,3 -L
same wide.txt -o '|'
same nolf.csv -s ,
same nolf.csv -s , -R 3 -L
same nolf.csv -s , -N a,b,c -R c -H b

# Usage errors of -t's options.
try="Try 'logtable-align --help' for more information."
expect_usage() {
  local want=$1 got=0
  shift
  "$program" "$@" </dev/null >/dev/null 2>err.txt || got=$?
  [[ $got == 2 && $(cat err.txt) == "logtable-align: $want"$'\n'"$try" ]] ||
    fail "$*: status $got:" "$(cat err.txt)"
}
expect_usage "undefined column name 'x'" -t -R x
expect_usage "undefined column name 'shell'" -t -N user -H shell
expect_usage "-s, -o, -R, -N, -H and -L need -t" -s :
expect_usage "option requires an argument -- 's'" -t -s
echo "logtable-align -t printed what column -t prints in $compared cases;" \
  "its usage errors as expected"
