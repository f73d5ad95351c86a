#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# manual_pages_test.sh PAGE...: each manual page renders with no warning
# from groff -ww, and has the sections a user looks for.
set -euo pipefail
for page in "$@"; do
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [[ -z $warnings ]] || { printf '%s:\n%s\n' "$page" "$warnings"; exit 1; }
  for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS'; do
    grep -q "^\.SH \"\?$section\"\?$" "$page" ||
      { echo "$page: no section $section"; exit 1; }
  done
done
echo "$# manual pages render with no warning from groff -ww"
