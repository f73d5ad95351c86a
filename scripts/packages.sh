# Sourced by scripts: installs Debian packages that are missing.
#
# ensure_packages PACKAGE... installs the missing ones with apt-get when run
# as root on Debian, and returns 1 without installing anything elsewhere.

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null |
      grep -q '^install ok installed$' || printf '%s\n' "$p"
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
