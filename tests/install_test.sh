#!/usr/bin/env bash
# install_test.sh BUILD-DIR CXX-COMPILER: installs the build into a temporary
# prefix and checks what went where; moves the prefix, then builds and runs
# a consumer project that finds the library with find_package(logtable
# CONFIG), and a one-file program built with pkg-config's flags alone.
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run LOG COMMAND...: runs COMMAND quietly, showing its output if it fails.
run() {
  local log=$1
  shift
  "$@" >"$tmp/$log" 2>&1 || { cat "$tmp/$log"; exit 1; }
}

run install.log cmake --install "$build" --prefix "$tmp/prefix"
for f in bin/logtable lib/liblogtable_utils_system.a \
  include/logtable/utils/system/log_model.hpp \
  include/logtable/utils/io/writer.hpp \
  lib/cmake/logtable/logtableConfig.cmake \
  lib/cmake/logtable/logtableConfigVersion.cmake \
  lib/cmake/logtable/logtableTargets.cmake lib/pkgconfig/logtable.pc; do
  [[ -f $tmp/prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
# Everything must still be found where the prefix has moved to.
mv "$tmp/prefix" "$tmp/moved"

expect_table() {
  local want=$'Log Type   |Message\nINFO       |from an installed logtable'
  local got
  got=$("$@")
  [[ $got == "$want" ]] || { printf '%s printed:\n%s\n' "$1" "$got"; exit 1; }
}

consumer() {
  cmake -S "$here/consumer" -B "$tmp/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$tmp/moved" "$@"
}
run configure.log consumer
run build.log cmake --build "$tmp/consumer"
expect_table "$tmp/consumer/consumer"

rm -rf "$tmp/consumer"
if consumer -DLOGTABLE_VERSION=1.0 >/dev/null 2>&1; then
  echo "find_package(logtable 1.0) accepted version 0.1"
  exit 1
fi

export PKG_CONFIG_PATH=$tmp/moved/lib/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs logtable)"
run pkg-config.log "$cxx" -std=c++20 -o "$tmp/by-pkg-config" \
  "$here/consumer/main.cpp" "${flags[@]}"
expect_table "$tmp/by-pkg-config"
echo "installed; found by find_package and by pkg-config after a move"
