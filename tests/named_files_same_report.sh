#!/usr/bin/env bash
# The example data named outright by --config and --log-dir from an empty directory gives the same
# report, and the same check, as the lookup run in the data's own directory; only the paths that
# the check and the JSON documents list as used differ.
set -euo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/empty"
cp "$examples"/telmony.cfg "$examples"/*.log "$work/data/"

failed=0
compare() {  # label, then the options for the named run, then the arguments of both runs
  local label=$1
  shift
  local classic named
  classic=$(cd "$work/data" && "$binary" "$@" 2>&1; echo "status $?")
  named=$(cd "$work/empty" && "$binary" --config=../data/telmony.cfg --log-dir=../data "$@" 2>&1; echo "status $?")
  # The list of files used (of the check, and of every JSON document) names the real paths;
  # everything before it must match.
  classic=$(sed -e '/^Files used:/,$d' -e 's/,"files":.*//' <<<"$classic")
  named=$(sed -e '/^Files used:/,$d' -e 's/,"files":.*//' <<<"$named")
  if [[ "$classic" != "$named" ]]; then
    echo "$label: the named files give another output than the lookup"
    diff <(echo "$classic") <(echo "$named") || true
    failed=1
  fi
}

compare report '*' 4.98
compare report nordnet 3.98
compare report --format=json '*' 4.98
compare check --check '*' 4.98
compare check --check --format=json alpnet 4.98
# The empty directory stays empty.
if [[ -n "$(ls -A "$work/empty")" ]]; then echo "the empty directory was written to"; failed=1; fi
exit "$failed"
