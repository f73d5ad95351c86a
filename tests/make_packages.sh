#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# make_packages.sh BUILD-DIR: makes the build's packages with cpack, as its
# package step does, under the strictest umask, so that the package tests
# that read them show the modes do not depend on it.
set -euo pipefail
umask 077
cd "$1"
cpack >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls packages
