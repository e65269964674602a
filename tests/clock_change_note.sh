#!/usr/bin/env bash
# A connection over the night the clock goes back, logged on the clock of the wall. The system's own
# zone (TZ) reads it as DURATION says, with no option. Where that zone's clock did not change then,
# or --time-zone=UTC asks for the lines as written, the plain report charges it 23 hours and notes
# the line; the note names the option that reads it as DURATION says, with this system's zone
# where that zone's clock changed then, and without a zone where not.
set -euo pipefail
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '[home]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n' >telmony.cfg
printf 'DATE 25.10.1998 START 02:50:00 END 02:10:00 DURATION 20 min, 0 sec\n' >home.log

failed=0
expect_note() {  # the zone, the check's command, the text behind it that the note must hold, then options
  local zone=$1 command=$2 want=$3 got
  shift 3
  got=$(TZ=$zone "$binary" "$@" home 10.98 2>&1 >/dev/null)
  if [[ "$got" != *"1 line of home.log is read otherwise than written: $command lists it$want"* ]]; then
    echo "TZ=$zone: the note lacks: $want"
    echo "$got"
    failed=1
  fi
}
expect_note Europe/Berlin "telmony --check --time-zone=UTC home 10.1998" "; a connection over a clock change is read as DURATION says with --time-zone=Europe/Berlin (this system's zone, whose clock changed then)" --time-zone=UTC
expect_note Asia/Tokyo "telmony --check home 10.1998" "; a connection over a clock change is read as DURATION says with --time-zone=ZONE (such as --time-zone=Europe/Berlin)"
# The system's zone, or the option, reads the line as DURATION says: no note, 20 minutes.
for run in "TZ=Europe/Berlin" "TZ=Europe/Berlin --time-zone=Europe/Berlin" "TZ=UTC --time-zone=Europe/Berlin" \
  "TZ=:Europe/Berlin"; do
  read -r zone options <<<"$run"
  # shellcheck disable=SC2086 # the options are words
  got=$(env "$zone" "$binary" $options home 10.98 2>&1)
  if [[ "$got" == *"read otherwise"* || "$got" != *"Total                 0h 20m  0s"* ]]; then
    echo "$run: the line is not read as DURATION says"
    echo "$got"
    failed=1
  fi
done
exit "$failed"
