#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# console_in_pty.sh COMMAND...: runs the console test of stdout_windows_test
# (COMMAND, under wine) with a pseudo-terminal as its console, and checks
# that the text reached the terminal as characters: the non-ASCII letters
# intact and the byte that is not UTF-8 as U+FFFD. Bytes written with
# WriteFile would reach it unconverted.
set -euo pipefail
transcript=$(mktemp)
trap 'rm -f "$transcript"' EXIT
command=$(printf '%q ' "$@" --gtest_filter='*ConsoleShowsCharacters*')
LANG=C.UTF-8 script -qefc "$command" "$transcript" >/dev/null </dev/null
for want in $'h\xC3\xA9llo \xE2\x9C\x93 ' $'\xEF\xBF\xBD!'; do
  if ! grep -qF -- "$want" "$transcript"; then
    echo "the console did not show: $want"
    cat -v "$transcript"
    exit 1
  fi
done
echo "the console showed the text as characters"
