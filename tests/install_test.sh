#!/usr/bin/env bash
# install_test.sh BUILD-DIR CXX-COMPILER VERSION [CXX-FLAGS]: installs the
# build into a temporary prefix and checks what went where, and that every
# symbol the library gives a program that links it is under logtable::;
# moves the prefix, then builds and runs a consumer project that finds the
# library with find_package(logtable MAJOR.MINOR CONFIG), checks that no
# other minor version is accepted, and builds and runs a one-file program
# with pkg-config's flags alone. Both use the compiler and flags given.
set -euo pipefail
build=$1
cxx=$2
version=$3
cxxflags=${4:-}
read -r -a cxxflag_words <<<"$cxxflags"
IFS=. read -r major minor _ <<<"$version"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=support/quiet.sh
source "$here/support/quiet.sh"

run install.log cmake --install "$build" --prefix "$tmp/prefix"
for f in bin/logtable lib/liblogtable_utils_system.a \
  include/logtable/utils/system/log_model.hpp \
  include/logtable/utils/io/writer.hpp \
  lib/cmake/logtable/logtableConfig.cmake \
  lib/cmake/logtable/logtableConfigVersion.cmake \
  lib/cmake/logtable/logtableTargets.cmake lib/pkgconfig/logtable.pc; do
  [[ -f $tmp/prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
# Symbols a program linking the library may meet: defined, global and not
# hidden. The compiler's own hidden ones (DW.ref.*) are left out.
exported=$(readelf -sW "$tmp/prefix/lib/liblogtable_utils_system.a" |
  awk '$5 != "LOCAL" && $6 == "DEFAULT" && $7 != "UND" && NF >= 8 {print $8}' |
  c++filt | sort -u)
foreign=$(grep -Ev '^((vtable|typeinfo|typeinfo name|guard variable) for )?logtable::' \
  <<<"$exported" || true)
[[ -n $exported && -z $foreign ]] ||
  { printf 'symbols outside logtable:: in the library:\n%s\n' "$foreign"; exit 1; }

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
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_PREFIX_PATH="$tmp/moved" "$@"
}
run configure.log consumer -DLOGTABLE_VERSION="$major.$minor"
run build.log cmake --build "$tmp/consumer"
expect_table "$tmp/consumer/consumer"

# Before 1.0 each minor version may break callers; from 1.0 on, each major.
if ((major == 0)); then
  others=("0.$((minor + 1))" 1.0)
  ((minor == 0)) || others+=("0.$((minor - 1))")
else
  others=("$((major + 1)).0")
  ((major == 1)) || others+=("$((major - 1)).0")
fi
for other in "${others[@]}"; do
  rm -rf "$tmp/consumer"
  if consumer -DLOGTABLE_VERSION="$other" >/dev/null 2>&1; then
    echo "find_package(logtable $other) accepted version $version"
    exit 1
  fi
done

export PKG_CONFIG_PATH=$tmp/moved/lib/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs logtable)"
run pkg-config.log "$cxx" "${cxxflag_words[@]}" -std=c++20 \
  -o "$tmp/by-pkg-config" "$here/consumer/main.cpp" "${flags[@]}"
expect_table "$tmp/by-pkg-config"
echo "installed, all under logtable::; found by find_package $major.$minor and by pkg-config after a move"
