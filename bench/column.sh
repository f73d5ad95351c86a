#!/usr/bin/env bash
# column.sh STDOUT-TABLE-PROGRAM: times the aligner over standard output,
# through a BufferedWriter and unbuffered, against `column -t -s TAB -o '|'`
# on the same 4 MiB table read from a file, into /dev/null and into a pipe read by cat; the
# median of 11 runs of each, and each one's time over column's.
set -euo pipefail
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$program" --text >"$tmp/table.tsv"
"$program" "$tmp/table.tsv" >"$tmp/ours.txt"
column -t -s $'\t' -o '|' "$tmp/table.tsv" >"$tmp/column.txt"
cmp -s "$tmp/ours.txt" "$tmp/column.txt" ||
  echo "  (note: the output differs from column's)"
echo "  $(wc -l <"$tmp/table.tsv") lines, $(wc -c <"$tmp/table.tsv") bytes"

# median SECONDS...
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# seconds SINK COMMAND...: the median wall time of COMMAND into SINK.
seconds() {
  local sink=$1 times=() start
  shift
  for _ in $(seq 11); do
    start=$(date +%s.%N)
    if [[ $sink == pipe ]]; then "$@" | cat >/dev/null; else "$@" >/dev/null; fi
    times+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')")
  done
  median "${times[@]}"
}

for sink in null pipe; do
  col=$(seconds "$sink" column -t -s $'\t' -o '|' "$tmp/table.tsv")
  buf=$(seconds "$sink" "$program" "$tmp/table.tsv")
  unbuf=$(seconds "$sink" "$program" "$tmp/table.tsv" --unbuffered)
  awk -v s="$sink" -v c="$col" -v b="$buf" -v u="$unbuf" 'BEGIN {
    name = s == "null" ? "into /dev/null" : "into a pipe to cat"
    printf "  %s:\n", name
    printf "    column          %8.3f s\n", c
    printf "    buffered        %8.3f s  %6.2fx column'"'"'s time (goal: at most 0.20)\n", b, b / c
    printf "    unbuffered      %8.3f s  %6.2fx column'"'"'s time\n", u, u / c
  }'
done
