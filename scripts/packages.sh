# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by scripts: installs Debian packages that are missing.
#
# ensure_packages PACKAGE... installs the missing ones with apt-get when run
# as root on Debian, and returns 1 without installing anything elsewhere. A
# PACKAGE may name an architecture (libc6:arm64); ensure_architecture ARCH
# first lets dpkg install packages of that architecture.

missing_packages() {
  local p
  for p in "$@"; do
    [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == \
      "install ok installed" ]] || printf '%s\n' "$p"
  done
}

ensure_packages() {
  command -v dpkg-query >/dev/null || return 1
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  if [[ $(id -u) != 0 ]] || ! command -v apt-get >/dev/null; then
    return 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    --no-install-recommends "${missing[@]}"
}

ensure_architecture() {
  command -v dpkg >/dev/null || return 1
  [[ $1 == "$(dpkg --print-architecture)" ]] && return 0
  grep -qx "$1" < <(dpkg --print-foreign-architectures) && return 0
  [[ $(id -u) == 0 ]] || return 1
  echo "adding the architecture $1 to dpkg"
  dpkg --add-architecture "$1"
}
