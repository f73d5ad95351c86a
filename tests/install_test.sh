#!/usr/bin/env bash
# install_test.sh BUILD-DIR CXX-COMPILER: installs the build into a temporary
# prefix, checks what went where, and builds and runs a consumer project
# that finds the library with find_package(logtable CONFIG).
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/logtable lib/libutils_system.a \
  include/utils/system/log_model.hpp include/utils/io/writer.hpp \
  lib/cmake/logtable/logtableConfig.cmake \
  lib/cmake/logtable/logtableConfigVersion.cmake \
  lib/cmake/logtable/logtableTargets.cmake; do
  [[ -f $tmp/prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done

consumer() {
  cmake -S "$here/consumer" -B "$tmp/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$tmp/prefix" "$@"
}
consumer >"$tmp/configure.log" 2>&1 || {
  cat "$tmp/configure.log"
  exit 1
}
cmake --build "$tmp/consumer" >"$tmp/build.log" 2>&1 || {
  cat "$tmp/build.log"
  exit 1
}
want=$'Log Type   |Message\nINFO       |from an installed logtable'
got=$("$tmp/consumer/consumer")
[[ $got == "$want" ]] || { printf 'consumer printed:\n%s\n' "$got"; exit 1; }

rm -rf "$tmp/consumer"
if consumer -DLOGTABLE_VERSION=1.0 >/dev/null 2>&1; then
  echo "find_package(logtable 1.0) accepted version 0.1"
  exit 1
fi
echo "installed, found and used"
