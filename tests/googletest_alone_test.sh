#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# googletest_alone_test.sh SOURCE-DIR: the unit tests configure with
# GoogleTest alone. Without pkg-config, and so without utf8proc, the
# reference test of terminal widths is still listed, skipped, and the
# configure says what is missing.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! out=$(cmake -S "$source" -B "$tmp/build" -DLOGTABLE_BUILD_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON 2>&1); then
  echo "$out"
  echo "the unit tests do not configure without pkg-config"
  exit 1
fi
if ! grep -q "TerminalWidth.Reference is skipped: utf8proc" <<<"$out"; then
  echo "$out"
  echo "the configure does not say that the reference test is skipped"
  exit 1
fi
listed=$(ctest --test-dir "$tmp/build" -N)
if ! grep -q "TerminalWidth.Reference$" <<<"$listed"; then
  echo "$listed"
  echo "the skipped reference test is not listed"
  exit 1
fi
