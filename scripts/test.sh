#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
# test.sh [LEG...]: runs the tests of logtable, leg by leg; with no LEG, all
# of them, in this order:
#
#   format        the sources against .clang-format
#   lint          clang-tidy (.clang-tidy) on the library, the program and
#                 the tests; shellcheck (.shellcheckrc) on every shell
#                 script; reuse lint: every file's licence and copyright
#   release       static-pie program: build, CTest, .tar.gz
#   sanitize      AddressSanitizer and UndefinedBehaviorSanitizer: build, CTest
#   tsan          ThreadSanitizer: build, CTest
#   clang         clang++ against libc++: build, CTest
#   deb           dynamic program, with the library static and shared:
#                 build, CTest, .debs (lintian, hardening; shared: the
#                 library's own package and its ABI against the baseline)
#   rpm           dynamic program, the library shared: build, CTest, .rpms
#                 as Fedora lays them out (rpmlint)
#   debhelper     packaging/debian built as Debian builds a package
#                 (dpkg-buildpackage, dh, every test on), then lintian
#   windows       Windows program: build, CTest under wine64, .zips (and a
#                 consumer of the development one, under wine64)
#   fuzz          the libFuzzer target for LOGTABLE_FUZZ_RUNS inputs
#   plain         the aligner's plain twins alone (LOGTABLE_FAST_PATHS=OFF):
#                 every unit test, and the libFuzzer target
#   arm64         64-bit Arm programs, static and dynamic: build, CTest under
#                 qemu, .tar.gz and .deb
#   reproducible  two clones in different folders give the same artefacts
#
# Each leg but format, lint, debhelper, plain, arm64 and reproducible is
# `cmake --workflow --preset LEG`; deb is the workflows deb and deb-shared,
# plain the workflows plain and fuzz-plain, arm64 the workflows arm64 and
# deb-arm64. All build with warnings
# as errors. Run as root on Debian, it first installs what its
# legs need (apt-get); elsewhere it names what is missing and stops. Builds
# go to build-tests/. Exits non-zero on the first failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"

all_legs=(format lint release sanitize tsan clang deb rpm debhelper windows
  fuzz plain arm64 reproducible)
# The terminal width tests read the Unicode Character Database and compare
# with utf8proc; the example program and logtable-align -t are compared
# with column(1), the former over ps; the manual pages are rendered by groff.
build_tools=(g++ cmake ninja-build make libgtest-dev pkg-config file
  libutf8proc-dev unicode-data python3 bsdextrautils procps groff-base)
declare -A needs=(
  [format]="clang-format"
  [lint]="clang-tidy shellcheck reuse clang libc++-14-dev libc++abi-14-dev cmake \
ninja-build googletest pkg-config libutf8proc-dev"
  [release]="${build_tools[*]} qemu-user-static"
  [sanitize]="${build_tools[*]}"
  [tsan]="${build_tools[*]}"
  [clang]="clang libc++-14-dev libc++abi-14-dev cmake ninja-build googletest \
pkg-config libutf8proc-dev unicode-data python3 bsdextrautils procps"
  [deb]="${build_tools[*]} dpkg-dev lintian devscripts abigail-tools"
  [rpm]="${build_tools[*]} rpm rpmlint"
  [debhelper]="${build_tools[*]} dpkg-dev lintian devscripts debhelper \
abigail-tools"
  [windows]="cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest"
  [fuzz]="cmake ninja-build clang libclang-rt-dev"
  [plain]="${build_tools[*]} clang libclang-rt-dev"
  # The arm64 C library as Debian packages it, for dpkg-shlibdeps.
  [arm64]="cmake ninja-build g++-aarch64-linux-gnu qemu-user-static googletest \
dpkg-dev lintian devscripts libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64"
  [reproducible]="git ${build_tools[*]} dpkg-dev rpm g++-mingw-w64-x86-64-posix \
g++-aarch64-linux-gnu libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64"
)

step() { printf '\n=== %s\n' "$*"; }

format_leg() {
  local files
  mapfile -t files < <(cd "$root" && git ls-files -- '*.cpp' '*.hpp' '*.c')
  (cd "$root" && clang-format --dry-run --Werror "${files[@]}")
  echo "${#files[@]} files formatted as .clang-format says"
}

# clang-tidy on every C++ source that the clang preset compiles, which are
# the library's, the program's and the tests', and shellcheck on every shell
# script that git tracks. Either's first finding fails the leg.
lint_leg() {
  local build=$root/build-tests/lint sources scripts
  (cd "$root" && cmake --preset lint --fresh >/dev/null)
  mapfile -t sources < <(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' \
    "$build/compile_commands.json" | grep "^$root/" | sort -u)
  if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet \
      >"$build/clang-tidy.log" 2>&1; then
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' \
      "$build/clang-tidy.log" >&2
    echo "error: clang-tidy has findings" >&2
    return 1
  fi
  echo "clang-tidy: ${#sources[@]} sources, no finding"
  mapfile -t scripts < <(cd "$root" && git ls-files | while read -r f; do
    [[ $f == *.sh ]] || head -n 1 "$f" | grep -Eq '^#!.*\b(ba)?sh\b' &&
      echo "$f"
  done)
  (cd "$root" && shellcheck -x "${scripts[@]}")
  echo "shellcheck: ${#scripts[@]} scripts, no finding"
  (cd "$root" && reuse lint)
}

# Clones HEAD into two folders of different depths under
# build-tests/reproducible/, makes every artefact in each, the second under
# another umask, time zone and locale, and compares them byte for byte.
reproducible_leg() {
  local tmp=$root/build-tests/reproducible
  rm -rf "$tmp"
  local a=$tmp/a b=$tmp/second/folder/elsewhere
  echo "comparing two clones of HEAD ($(git -C "$root" rev-parse --short HEAD))"
  git clone -q "$root" "$a"
  git clone -q "$root" "$b"
  make_artefacts "$a" 022 UTC C.UTF-8
  make_artefacts "$b" 077 Pacific/Kiritimati POSIX
  local artefacts path differ=0
  mapfile -t artefacts < <(cd "$a/build-tests" && ls -d release/logtable \
    windows/logtable.exe arm64/logtable release/packages/logtable* \
    deb/packages/logtable* deb-shared/packages/*logtable* \
    rpm/packages/logtable* windows/packages/logtable* \
    arm64/packages/logtable* deb-arm64/packages/logtable*)
  for path in "${artefacts[@]}"; do
    local one two
    one=$(cd "$a/build-tests" && sha256sum "$path")
    two=$(cd "$b/build-tests" && sha256sum "$path")
    echo "$one"
    if [[ $one != "$two" ]]; then
      echo "  differs in the second folder: $two"
      differ=1
    fi
  done
  ((differ == 0)) || { echo "error: the artefacts differ" >&2; return 1; }
}

# make_artefacts TREE UMASK TZ LOCALE: configures, builds and packages every
# artefact of TREE with that umask, time zone and locale.
make_artefacts() {
  local preset
  echo "building in $1 under umask $2, TZ=$3, LC_ALL=$4"
  for preset in release deb deb-shared rpm windows arm64 deb-arm64; do
    (cd "$1" && umask "$2" && export TZ=$3 LC_ALL=$4 &&
      cmake --preset "$preset" -DLOGTABLE_BUILD_TESTS=OFF >/dev/null &&
      cmake --build --preset "$preset" >/dev/null &&
      cpack --preset "$preset" >/dev/null 2>&1) ||
      { echo "error: building $preset in $1 failed" >&2; return 1; }
  done
}

run_leg() {
  case $1 in
    format) format_leg ;;
    lint) lint_leg ;;
    reproducible) reproducible_leg ;;
    debhelper) "$root/scripts/debhelper_build.sh" "$root/build-tests/debhelper" ;;
    deb)
      (cd "$root" && cmake --workflow --preset deb --fresh &&
        cmake --workflow --preset deb-shared --fresh)
      ;;
    plain)
      (cd "$root" && cmake --workflow --preset plain --fresh &&
        cmake --workflow --preset fuzz-plain --fresh)
      ;;
    arm64)
      (cd "$root" && cmake --workflow --preset arm64 --fresh &&
        cmake --workflow --preset deb-arm64 --fresh)
      ;;
    *) (cd "$root" && cmake --workflow --preset "$1" --fresh) ;;
  esac
}

legs=("$@")
((${#legs[@]} > 0)) || legs=("${all_legs[@]}")
packages=()
for leg in "${legs[@]}"; do
  [[ -v needs[$leg] ]] ||
    { echo "error: no leg '$leg'; the legs are: ${all_legs[*]}" >&2; exit 2; }
  read -r -a more <<<"${needs[$leg]}"
  packages+=("${more[@]}")
done
if [[ " ${packages[*]}" == *:arm64* ]]; then
  ensure_architecture arm64 || true
fi
if ! ensure_packages "${packages[@]}"; then
  mapfile -t missing < <(missing_packages "${packages[@]}")
  echo "error: these legs need Debian packages that are missing:" \
    "${missing[*]}; install them (apt-get install ${missing[*]}) or run" \
    "this as root on Debian" >&2
  exit 1
fi

for leg in "${legs[@]}"; do
  step "$leg"
  start=$SECONDS
  run_leg "$leg"
  echo "($leg: $((SECONDS - start)) s)"
done
step "passed: ${legs[*]}"
