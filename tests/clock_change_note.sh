#!/usr/bin/env bash
# A connection over the night the clock goes back, logged on the clock of the wall: the plain report
# charges it 23 hours and notes the line. The note names the option that reads it as DURATION says,
# with this system's zone (TZ) where that zone's clock changed then, and without a zone where not.
set -euo pipefail
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '[home]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n' >telmony.cfg
printf 'DATE 25.10.1998 START 02:50:00 END 02:10:00 DURATION 20 min, 0 sec\n' >home.log

failed=0
expect_note() {  # the zone, then the text the note must hold
  local zone=$1 want=$2 got
  got=$(TZ=$zone "$binary" home 10.98 2>&1 >/dev/null)
  if [[ "$got" != *"1 line of home.log is read otherwise than written: telmony --check home 10.1998 lists it$want"* ]]; then
    echo "TZ=$zone: the note lacks: $want"
    echo "$got"
    failed=1
  fi
}
expect_note Europe/Berlin "; a connection over a clock change is read as DURATION says with --time-zone=Europe/Berlin (this system's zone, whose clock changed then)"
expect_note Asia/Tokyo "; a connection over a clock change is read as DURATION says with --time-zone=ZONE (such as --time-zone=Europe/Berlin)"
# With the option, the line is read as DURATION says: no note.
if TZ=Europe/Berlin "$binary" --time-zone=Europe/Berlin home 10.98 2>&1 >/dev/null | grep -q 'read otherwise'; then
  echo "--time-zone: a note on a line it reads as DURATION says"
  failed=1
fi
exit "$failed"
