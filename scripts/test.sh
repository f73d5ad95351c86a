#!/usr/bin/env bash
# Runs every test of logtable: checks formatting, then builds and tests a
# Release build, a build with AddressSanitizer and UndefinedBehaviorSanitizer
# and the Windows build under wine64, all with warnings as errors.
#
# The Windows leg needs mingw-w64 and wine64: run as root on Debian, this
# installs them; elsewhere it skips that leg and says so, except under
# CI=true, where a missing toolchain fails the run.
#
# Builds go to build-tests/ (or $LOGTABLE_TEST_DIR). Exits non-zero on the
# first failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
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

windows_packages=(g++-mingw-w64-x86-64-posix wine64)

have_windows_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
    { command -v wine64 >/dev/null || [[ -x /usr/lib/wine/wine64 ]]; }
}

windows_leg() {
  if ! have_windows_tools; then
    ensure_packages "${windows_packages[@]}" || true
  fi
  if ! have_windows_tools; then
    if [[ ${CI:-} == true ]]; then
      echo "error: the Windows leg needs mingw-w64 and wine64" >&2
      return 1
    fi
    step "skipping the Windows leg: mingw-w64 or wine64 is missing;" \
      "install them with: apt-get install ${windows_packages[*]}"
    return 0
  fi
  build_and_test windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
}

check_format
build_and_test release -DCMAKE_BUILD_TYPE=Release
build_and_test sanitize -DCMAKE_BUILD_TYPE=Debug -DLOGTABLE_SANITIZE=ON
windows_leg
step "all tests passed"
