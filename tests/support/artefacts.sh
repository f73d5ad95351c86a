# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by the package tests: checks shared by every artefact.
#
# artefact DIR PATTERN: prints the one file in DIR that matches PATTERN, and
# fails unless there is exactly one and its NAME.sha256 beside it verifies.
#
# check_listing LISTING: LISTING has one "MODE ... PATH" line an entry, as
# `tar tv` and `dpkg-deb -c` print them. Fails unless every folder is
# drwxr-xr-x, every program (a file in a bin/ folder) -rwxr-xr-x and every
# other file but a symbolic link -rw-r--r--: the modes a package should have whatever the
# builder's umask.
#
# check_lintian DEB...: lintian --pedantic finds nothing in the packages:
# every tag, the pedantic and informational ones too, is a finding.
#
# check_spdx FILE NAME [NOTICES]: FILE is an SPDX 2.3 document named NAME
# that describes logtable under MIT and, for each source package that the
# runtime notices NOTICES name, a runtime statically linked into it, with
# the notices' version and a licence (or NOASSERTION).
#
# check_notices FILE LIBRARY...: FILE, the runtime notices of a static
# program, names each LIBRARY, holds the full text of the licences its
# runtimes are under (the LGPL 2.1 of glibc and the mingw-w64 runtime, the
# GPL 3 with the GCC Runtime Library Exception of libstdc++, libgcc and
# libssp) and no path of the machine it was made on.

artefact() {
  local found
  mapfile -t found < <(compgen -G "$1/$2")
  ((${#found[@]} == 1)) ||
    { echo "want one $2 in $1, found ${#found[@]}: run cpack" >&2; return 1; }
  local name=${found[0]##*/}
  (cd "$1" && sha256sum --quiet -c "$name.sha256") >&2 ||
    { echo "$name: its .sha256 does not verify" >&2; return 1; }
  printf '%s\n' "${found[0]}"
}

check_listing() {
  local line mode path want bad=0
  while read -r line; do
    mode=${line%% *}
    line=${line% -> *}
    path=${line##* }
    case $mode:$path in
      l*) continue ;;
      d*) want=drwxr-xr-x ;;
      *:*/bin/*) want=-rwxr-xr-x ;;
      *) want=-rw-r--r-- ;;
    esac
    if [[ $mode != "$want" ]]; then
      echo "$path: mode $mode, not $want" >&2
      bad=1
    fi
  done <<<"$1"
  return "$bad"
}

check_notices() {
  local notices=$1 runtime text
  shift
  for runtime in "$@"; do
    grep -q "^  $runtime, from the package " "$notices" ||
      { echo "$notices does not name $runtime" >&2; return 1; }
  done
  for text in 'GNU LESSER GENERAL PUBLIC LICENSE' 'Version 2.1, February 1999' \
    'GNU GENERAL PUBLIC LICENSE' 'Version 3, 29 June 2007' \
    'GCC RUNTIME LIBRARY EXCEPTION'; do
    grep -q "$text" "$notices" ||
      { echo "$notices lacks the licence text \"$text\"" >&2; return 1; }
  done
  if grep -n '/usr/\|/build\|/home/\|/tmp/' "$notices" >&2; then
    echo "$notices holds paths of the machine it was made on" >&2
    return 1
  fi
}

check_spdx() {
  local file=$1 name=$2 notices=${3:-} source field
  for field in 'SPDXVersion: SPDX-2.3' 'DataLicense: CC0-1.0' \
    "DocumentName: $name" 'PackageName: logtable' \
    'PackageLicenseDeclared: MIT' \
    'Relationship: SPDXRef-DOCUMENT DESCRIBES SPDXRef-Package-logtable'; do
    grep -qxF "$field" "$file" ||
      { echo "$file: no line '$field'" >&2; return 1; }
  done
  grep -q '^Created: [0-9-]*T[0-9:]*Z$' "$file" ||
    { echo "$file: no time of creation" >&2; return 1; }
  [[ -n $notices ]] || return 0
  local sources=0 version entry
  while read -r source version; do
    entry=$(grep -A 8 -xF "PackageName: $source" "$file") || true
    if ! grep -qxF "PackageVersion: $version" <<<"$entry" ||
      ! grep -Eq '^PackageLicenseDeclared: [A-Z]' <<<"$entry" ||
      ! grep -q "STATIC_LINK SPDXRef-Package-$source\$" "$file"; then
      echo "$file: no runtime $source $version with a licence" >&2
      return 1
    fi
    ((++sources))
  done < <(awk '/^====/ {getline; if ($0 !~ /^(Licence text|Linked from)/) print}' "$notices")
  ((sources > 0)) || { echo "$notices names no runtime" >&2; return 1; }
}

check_lintian() {
  local report
  report=$(lintian --pedantic "$@" 2>/dev/null) ||
    { printf 'lintian failed:\n%s\n' "$report" >&2; return 1; }
  if grep -E '^[EWIPX]: ' <<<"$report" >&2; then return 1; fi
}
