#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages that a need takes and the machine lacks.
#   scripts/install_deps.sh [--list FILE] build|test|ci
# Does nothing when every package is there. When some are missing and this is not root, names
# them and the command that installs them, and ends with status 1. As root, it installs them;
# while another installation holds the package manager's lock, it says so and waits for it, up to
# INSTALL_DEPS_LOCK_WAIT seconds (300), trying again every INSTALL_DEPS_LOCK_POLL seconds (10).
set -euo pipefail
here=$(dirname "$0")
list=$here/debian-packages
if [[ ${1:-} == --list ]]; then list=$2; shift 2; fi
need=${1:-test}

case $need in
  build) needs=(build) ;;
  test) needs=(build test) ;;
  ci) needs=(build test ci) ;;
  *) echo "install_deps.sh: unknown need '$need'; valid needs are build, test and ci" >&2; exit 2 ;;
esac

packages=()
while read -r group package _; do
  [[ -z $group || $group == \#* ]] && continue
  for wanted in "${needs[@]}"; do
    [[ $group == "$wanted" ]] && packages+=("$package")
  done
done <"$list"

if ! command -v dpkg-query >/dev/null; then
  echo "install_deps.sh: not a Debian system; make sure these are installed: ${packages[*]}" >&2
  exit 0
fi
missing=()
for package in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
done
((${#missing[@]})) || exit 0

command=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
  {
    echo "telmony's $need needs Debian packages that this machine lacks: ${missing[*]}"
    echo "Install them as root, then run this again:"
    echo "  apt-get update && ${command[*]}"
  } >&2
  exit 1
fi
echo "installing: ${missing[*]}"
# The package tools' progress goes to a log that is shown only when they fail.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
lock_wait=${INSTALL_DEPS_LOCK_WAIT:-300}
lock_poll=${INSTALL_DEPS_LOCK_POLL:-10}
waited=0
until { apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${command[@]}" -qq; } >"$log" 2>&1; do
  # Another installation that runs holds the lock of the package lists or of dpkg.
  if ! grep -qiE 'could not get lock|unable to (acquire|lock)' "$log" || ((waited >= lock_wait)); then
    cat "$log" >&2
    echo "install_deps.sh: the installation failed: ${command[*]}" >&2
    exit 1
  fi
  if ((waited == 0)); then
    echo "install_deps.sh: another installation holds the package manager's lock; waiting for it (up to $lock_wait seconds)"
  fi
  sleep "$lock_poll"
  waited=$((waited + lock_poll))
done
