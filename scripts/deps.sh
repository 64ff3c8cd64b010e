#!/usr/bin/env bash
# Installs what a purpose needs on a Debian 12 machine:
#   deps.sh run   building and running the Linux program (scripts/packages-run.txt),
#                 without the packages' recommendations
#   deps.sh package  making and checking the Debian package of the Linux
#                 program (scripts/packages-run.txt and packages-package.txt),
#                 without recommendations
#   deps.sh checks   the format and static checks over both programs and the
#                 Windows unit tests under Wine (packages-run.txt and
#                 packages-core.txt), without recommendations
#   deps.sh       everything: both programs, every test, the packages (every
#                 scripts/packages-*.txt)
# Each list holds one package a line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
purpose="${1:-all}"
apt_options=()
case "$purpose" in
  run)
    lists=("$here/packages-run.txt")
    apt_options=(--no-install-recommends)
    ;;
  package)
    lists=("$here/packages-run.txt" "$here/packages-package.txt")
    apt_options=(--no-install-recommends)
    ;;
  checks)
    lists=("$here/packages-run.txt" "$here/packages-core.txt")
    apt_options=(--no-install-recommends)
    ;;
  all) lists=("$here"/packages-*.txt) ;;
  *)
    echo "deps.sh: unknown purpose '$purpose' (run, package, checks or all)" >&2
    exit 2
    ;;
esac
# A list holding the line "# deps.sh: without recommended packages" is
# installed without them: a desktop's packages would bring a whole desktop.
marker='# deps.sh: without recommended packages'
with=() without=()
for list in "${lists[@]}"; do
  if grep -qxF "$marker" "$list"; then without+=("$list"); else with+=("$list"); fi
done
# The packages of the given lists that are not installed yet.
missing_in() {
  (($#)) || return 0
  local p
  while read -r p; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done < <(cat "$@" | sed 's/#.*//' | awk 'NF' | sort -u)
}
mapfile -t missing < <(missing_in "${with[@]}")
mapfile -t missing_bare < <(missing_in "${without[@]}")
if ((${#missing[@]} + ${#missing_bare[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      echo "deps.sh: these packages are missing: ${missing[*]} ${missing_bare[*]}" >&2
      echo "deps.sh: run this as root, or install sudo, to install them" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${apt_options[@]}" "${missing[@]}"
  fi
  if ((${#missing_bare[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing_bare[@]}"
  fi
fi
