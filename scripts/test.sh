#!/usr/bin/env bash
# Runs every test of logtable: checks formatting, then builds and tests a
# Release build and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, all with warnings as errors.
#
# Builds go to build-tests/ (or $LOGTABLE_TEST_DIR). Exits non-zero on the
# first failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${LOGTABLE_TEST_DIR:-$root/build-tests}
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n=== %s\n' "$*"; }

check_format() {
  step "formatting"
  local files
  mapfile -t files < <(cd "$root" && find main.cpp utils tests bench fuzz \
    -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' \) 2>/dev/null |
    sort)
  (cd "$root" && clang-format --dry-run --Werror "${files[@]}")
  echo "${#files[@]} files formatted as .clang-format says"
}

# build_and_test NAME CMAKE-ARGUMENTS...
build_and_test() {
  local dir=$out/$1
  shift
  step "build $(basename "$dir")"
  cmake -S "$root" -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
  cmake --build "$dir" --parallel "$jobs"
  step "test $(basename "$dir")"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

check_format
build_and_test release -DCMAKE_BUILD_TYPE=Release
build_and_test sanitize -DCMAKE_BUILD_TYPE=Debug -DLOGTABLE_SANITIZE=ON
step "all tests passed"
