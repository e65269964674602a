#!/usr/bin/env bash
# --billing-day=1 names the calendar month: every report with it is the report without it, byte for
# byte, standard output and the error stream alike, status included: in every format, with every
# view, over a range and with other tariffs.
set -euo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")
periods=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/examples" "$work/periods"
cp "$examples"/telmony.cfg "$examples"/*.log "$work/examples/"
cp "$periods"/* "$work/periods/"

failed=0
compare() {  # the data's folder, then the arguments
  local data=$1
  shift
  local plain one
  plain=$(cd "$work/$data" && "$binary" "$@" 2>&1; echo "status $?")
  one=$(cd "$work/$data" && "$binary" "$@" --billing-day=1 2>&1; echo "status $?")
  if [[ "$plain" != "$one" ]]; then
    echo "$data $*: --billing-day=1 changes the output"
    diff <(echo "$plain") <(echo "$one") || true
    failed=1
  fi
  if [[ "$plain" != *1998* ]]; then echo "$data $*: no report to compare"; failed=1; fi
}

for format in text csv json; do
  compare examples '*' 4.98 --format=$format
  compare examples nordnet 4.98 --format=$format --daily
  compare examples nordnet 4.98 --format=$format --connections
  compare examples '*' 11.98 --to=2.99 --format=$format --rate-as=campus
  compare periods '*' 12.98 --to=1.99 --format=$format --daily
  compare periods '*' 4.98 --format=$format --tariffs=offers.cfg --rate-as=cheap --rate-as=abroad
done
compare examples nordnet 4.98 --connections --daily --rate-as=alpnet
compare examples '*' 4.98 --check
compare periods '*' 12.98 --check --format=json
exit "$failed"
