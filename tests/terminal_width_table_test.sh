#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# terminal_width_table_test.sh SOURCE-DIR: the terminal width table in the
# tree is what its script makes of this machine's Unicode Character
# Database (Debian's unicode-data).
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$root/scripts/make_terminal_width_table.py" "$tmp/table.cpp"
if ! cmp -s "$tmp/table.cpp" "$root/utils/text/terminal_width_table.cpp"; then
  diff -u "$root/utils/text/terminal_width_table.cpp" "$tmp/table.cpp" | head -40
  echo "utils/text/terminal_width_table.cpp is not what" \
    "scripts/make_terminal_width_table.py makes: run it"
  exit 1
fi
