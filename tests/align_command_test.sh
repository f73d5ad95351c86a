#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# align_command_test.sh PROGRAM [limit-memory]: logtable-align as a user runs it: files
# and standard input, terminal widths and escapes by default and the
# options that turn them off, --help and --version, and each failure with
# its message on standard error and its exit status, as coreutils' tools
# give them (running out of memory with limit-memory); and a pipe's
# output keeping up with its input.
set -euo pipefail
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

fail() { printf '%s\n' "$@" >&2; exit 1; }

# expect NAME STATUS STDOUT STDERR COMMAND...: runs COMMAND, and fails
# unless its status, standard output and standard error are those.
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  local got=0
  "$@" >out.txt 2>err.txt || got=$?
  [[ $got == "$status" ]] || fail "$name: status $got, not $status" "$(cat err.txt)"
  [[ $(cat out.txt) == "$out" ]] ||
    fail "$name: standard output:" "$(cat -A out.txt)" "wanted:" "$out"
  [[ $(cat err.txt) == "$err" ]] ||
    fail "$name: standard error:" "$(cat err.txt)" "wanted:" "$err"
}

printf 'name\tsize\n\xE5\x90\x8D\xE5\x89\x8D\t12\nab\t100\n' >cjk.tsv
printf '\e[1mbold\e[0m\tx\nab\ty\n' >colour.tsv
try="Try 'logtable-align --help' for more information."

# Terminal columns and escapes of no width by default; code points and
# escapes counted when asked.
expect default 0 $'name  size\n名前  12\nab    100' '' "$program" cjk.tsv
expect code-points 0 $'name  size\n名前    12\nab    100' '' \
  "$program" --code-points cjk.tsv
expect escapes 0 $'\e[1mbold\e[0m  x\nab    y' '' "$program" colour.tsv
# Without escapes, a terminal shows all but the ESCs.
expect no-escapes 0 $'\e[1mbold\e[0m  x\nab          y' '' \
  "$program" --no-escapes colour.tsv
expect options 0 $'name  |size\n名前  |12\n  ab  |100' '' \
  "$program" --bars --padding=2 --right 1 cjk.tsv
# A right-aligned column that is a line's last, as column -R writes it.
expect right-last 0 $'name  size\n名前    12\nab     100' '' \
  "$program" --right=2 cjk.tsv
# Files in order, - and no file for standard input, -- before a name
# that looks like an option.
cp cjk.tsv ./-x
expect files 0 $'name  size\n名前  12\nab    100\na     b\nname  size\n名前  12\nab    100' '' \
  "$program" cjk.tsv - -- -x < <(printf 'a\tb\n')
expect stdin 0 'a  b' '' "$program" < <(printf 'a\tb\n')

# --help and --version on standard output.
"$program" --help >help.txt
grep -q '^Usage: logtable-align \[OPTION\]\.\.\. \[FILE\]\.\.\.$' help.txt ||
  fail "--help:" "$(cat help.txt)"
version=$("$program" --version | head -n 1)
[[ $version =~ ^logtable-align\ \(logtable\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version: $version"

# Usage errors: the message, the hint and status 2.
expect unknown 2 '' "logtable-align: unrecognized option '--bogus'"$'\n'"$try" \
  "$program" --bogus cjk.tsv
expect short 2 '' "logtable-align: invalid option '-x'"$'\n'"$try" \
  "$program" -x cjk.tsv
expect no-value 2 '' "logtable-align: option '--padding' requires an argument"$'\n'"$try" \
  "$program" --padding
expect bad-value 2 '' "logtable-align: invalid padding: 'x'"$'\n'"$try" \
  "$program" --padding=x cjk.tsv
expect bad-columns 2 '' "logtable-align: invalid list of columns: '0'"$'\n'"$try" \
  "$program" --right=0 cjk.tsv

# A file that cannot be read is named with the reason; the others are
# still aligned, and the status is 1.
mkdir folder
expect unreadable 1 $'name  size\n名前  12\nab    100' \
  $'logtable-align: missing.tsv: No such file or directory\nlogtable-align: folder: Is a directory' \
  "$program" missing.tsv cjk.tsv folder

# Write errors: the reason, status 1; a reader that goes away, quietly.
got=0
"$program" cjk.tsv >/dev/full 2>err.txt || got=$?
[[ $got == 1 && $(cat err.txt) == 'logtable-align: write error: No space left on device' ]] ||
  fail "/dev/full: status $got:" "$(cat err.txt)"
got=0
"$program" cjk.tsv >&- 2>err.txt || got=$?
[[ $got == 1 && $(cat err.txt) == 'logtable-align: write error: Bad file descriptor' ]] ||
  fail "closed output: status $got:" "$(cat err.txt)"
seq -f $'cell %g\tvalue' 20000 >long.tsv
"$program" long.tsv 2>err.txt | head -n 1 >/dev/null || true
[[ ! -s err.txt ]] || fail "a reader that went away:" "$(cat err.txt)"

# Out of memory: a message and status 1, not a silent partial table
# (not under the sanitizers, which need more address space than this).
if [[ ${2:-} == limit-memory ]]; then
  got=0
  (ulimit -v 60000 && exec "$program") \
    < <(head -c 200000000 /dev/zero | tr '\0' '\t') >/dev/null 2>err.txt ||
    got=$?
  [[ $got == 1 && $(cat err.txt) == 'logtable-align: memory exhausted' ]] ||
    fail "out of memory: status $got:" "$(cat err.txt)"
fi

# A block goes out when it ends, while the input is still open.
mkfifo in.fifo out.fifo
"$program" <in.fifo >out.fifo &
exec 3>in.fifo 4<out.fifo
printf 'a\tb\nccc\td\nplain\n' >&3
first=()
for _ in 1 2 3; do
  read -r -t 10 -u 4 line || fail "no output while the input was open"
  first+=("$line")
done
[[ ${first[*]} == 'a    b ccc  d plain' ]] || fail "streamed: ${first[*]}"
exec 3>&-
wait
echo "logtable-align: widths, options, files, --help, --version, usage" \
  "errors, unreadable files, write errors, a reader gone, memory, streaming"
