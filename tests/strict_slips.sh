#!/usr/bin/env bash
# A month of one host, and a table of slips: each a line added to the section or a log line, which
# the report charges otherwise than the user meant and tells on the error stream. Without --strict
# the status is 0; with it 1, with the same standard output. A clean setup keeps 0 under --strict.
set -euo pipefail
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/p/c"
cd "$work/p/c"

failed=0
# The section's extra lines (\n between them), the log's extra line (\0 a NUL byte; either may be
# empty), and what the slip is.
slips=(
  "d 12345 c 8:00||an hours line of a level that is not defined, ignored"
  "d 1-5 a||an hours line of a range of days, ignored"
  "\$ from 2000-07-15||a version's date in another form, ignored"
  "\$ period 5,00||a fee with a decimal comma, ignored"
  "\$ inclusive 60||a money term of no known word, ignored"
  "\$ from 1.5.2001\\nu 0.20 DM\\n\$ from 1.3.2001\\nu 0.30 DM||versions out of order, the earlier ignored"
  "\$ from 1.5.2001\\nu 0.04 dm||a later version's currency that differs only in case"
  "\$ budget 1.00||a budget passed"
  "|DATE 12.04.01 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec|a two-digit year"
  "|\\0\\0\\0DATE 12.04.2001 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec|a connection behind NUL bytes"
)
run_case() {  # the section's extra line, the log's, what it is, the status wanted under --strict
  local section=$1 log=$2 what=$3 want=$4
  printf '[home]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n%b\n' "$section" >telmony.cfg
  printf 'DATE 10.04.2001 START 10:00:00 END 10:17:00 DURATION 17 min, 0 sec\n%b\n' "$log" >home.log
  local plain strict plain_status=0 strict_status=0
  plain=$("$binary" home 4.2001 2>/dev/null) || plain_status=$?
  strict=$("$binary" --strict home 4.2001 2>/dev/null) || strict_status=$?
  if [[ $plain_status != 0 || $strict_status != "$want" ]]; then
    echo "$what: status $plain_status, under --strict $strict_status (wanted 0 and $want)"
    failed=1
  fi
  if [[ "$plain" != "$strict" ]]; then
    echo "$what: --strict changes standard output"
    failed=1
  fi
}
run_case "" "" "a clean setup" 0
for slip in "${slips[@]}"; do
  IFS='|' read -r section log what <<<"$slip"
  run_case "$section" "$log" "$what" 1
done
exit "$failed"
