#!/usr/bin/env bash
# Runs every test of logtable: checks formatting, then builds and tests a
# Release build, a build with AddressSanitizer and UndefinedBehaviorSanitizer
# and the Windows build under wine64, all with warnings as errors, and runs
# the fuzzer (clang's libFuzzer) for a bounded number of inputs.
#
# The Windows leg needs mingw-w64 and wine64, the fuzzer clang and its
# runtime: run as root on Debian, this installs them; elsewhere it skips that
# leg and says so, except under CI=true, where a missing toolchain fails the
# run.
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
fuzz_packages=(clang libclang-rt-dev)
fuzz_runs=${LOGTABLE_FUZZ_RUNS:-350000}

# skip_or_fail LEG PACKAGE...: a leg whose tools are missing.
skip_or_fail() {
  local leg=$1
  shift
  if [[ ${CI:-} == true ]]; then
    echo "error: the $leg leg needs: $*" >&2
    return 1
  fi
  step "skipping the $leg leg: its tools are missing;" \
    "install them with: apt-get install $*"
}

have_windows_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
    { command -v wine64 >/dev/null || [[ -x /usr/lib/wine/wine64 ]]; }
}

windows_leg() {
  if ! have_windows_tools; then
    ensure_packages "${windows_packages[@]}" || true
  fi
  have_windows_tools || {
    skip_or_fail Windows "${windows_packages[@]}"
    return
  }
  build_and_test windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
}

have_fuzz_tools() {
  local runtime
  command -v clang++ >/dev/null &&
    runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a) &&
    [[ -f $runtime ]]
}

# Runs fuzz_table over a copy of the seed corpus; a crash or a divergence
# from the model fails the leg and leaves the input in build-tests/fuzz/.
fuzz_leg() {
  if ! have_fuzz_tools; then
    ensure_packages "${fuzz_packages[@]}" || true
  fi
  have_fuzz_tools || {
    skip_or_fail fuzz "${fuzz_packages[@]}"
    return
  }
  local dir=$out/fuzz
  step "build fuzz"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DLOGTABLE_FUZZ=ON \
    -DLOGTABLE_BUILD_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build "$dir" --parallel "$jobs" --target fuzz_table
  step "fuzz $fuzz_runs inputs"
  rm -rf "$dir/corpus"
  mkdir -p "$dir/corpus"
  cp "$root"/fuzz/corpus/* "$dir/corpus/"
  if ! "$dir/fuzz/fuzz_table" -runs="$fuzz_runs" -max_len=4096 \
    -artifact_prefix="$dir/" "$dir/corpus" >"$dir/fuzz.log" 2>&1; then
    tail -n 40 "$dir/fuzz.log"
    echo "error: the fuzzer found a failing input; see $dir/" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$dir/fuzz.log"
}

check_format
build_and_test release -DCMAKE_BUILD_TYPE=Release
build_and_test sanitize -DCMAKE_BUILD_TYPE=Debug -DLOGTABLE_SANITIZE=ON
windows_leg
fuzz_leg
step "all tests passed"
