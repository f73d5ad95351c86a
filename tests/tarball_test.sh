#!/usr/bin/env bash
# tarball_test.sh BUILD-DIR PROGRAM: builds the .tar.gz of the static
# program with CPack and checks its files, and checks with readelf that the
# program is self-contained and hardened: a static position-independent
# executable (no interpreter, no shared libraries), RELRO with immediate
# binding, a stack that is not executable, and the stack protector in use.
set -euo pipefail
build=$1
program=$2
out=$build/packages
rm -rf "$out"
(cd "$build" && cpack -G TGZ >/dev/null)
tarball=$(ls "$out"/logtable-*-linux-*.tar.gz)
top=$(basename "$tarball" .tar.gz)
files=$(tar tzf "$tarball" | grep -v '/$' | sort)
want="$top/bin/logtable
$top/share/doc/logtable/LICENSE
$top/share/man/man1/logtable.1.gz"
[[ $files == "$want" ]] || { printf 'files:\n%s\n' "$files"; exit 1; }

fail() { echo "$program: $*"; exit 1; }
header=$(readelf -h "$program")
segments=$(readelf -lW "$program")
dynamic=$(readelf -d "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "not position-independent"
grep -q 'INTERP' <<<"$segments" && fail "has an interpreter: not static"
grep -q '(NEEDED)' <<<"$dynamic" && fail "needs shared libraries"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO"
grep -q 'BIND_NOW' <<<"$dynamic" || fail "no immediate binding"
grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "not marked PIE"
grep -Eq 'GNU_STACK.* RW ' <<<"$segments" || fail "executable stack"
grep -q __stack_chk_fail <<<"$(readelf -sW "$program")" ||
  fail "no stack protector"
echo "$(basename "$tarball"): program, licence and man page; static-pie, hardened"
