#!/usr/bin/env bash
# --record as pppd's hook uses it: the lines it appends are read back by the report with the seconds
# recorded; the log is the one the report reads (../, ./, --log-dir); 50 recordings at once on one
# log leave 50 whole lines.
set -euo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The charged seconds of every connection the report lists for nordnet in the month, in the order
# of the log.
charged() {  # directory, month, then options
  local directory=$1 month=$2
  shift 2
  (cd "$directory" && "$binary" nordnet "$month" --format=csv --connections "$@") |
    awk -F, 'NR > 1 { printf "%s ", $9 }'
}

# Read back: a connection over midnight, a day long and longer, one of no seconds.
mkdir -p "$work/parent/cwd"
cp "$examples/telmony.cfg" "$work/parent/"
for connection in "150 2026-06-02T00:01:00" "86400 2026-06-05T10:00:00" "100000 2026-06-10T12:00:00" \
  "0 2026-06-11T08:00:00" "59 2026-06-30T23:59:59"; do
  read -r seconds end <<<"$connection"
  (cd "$work/parent/cwd" && "$binary" --record="$seconds" --end="$end" Nordnet) || fail "--record=$seconds failed"
done
[[ -f "$work/parent/cwd/nordnet.log" ]] || fail "a missing log is not made in the current directory"
got=$(charged "$work/parent/cwd" 6.2026)
[[ "$got" == "150 86400 100000 0 59 " ]] || fail "the report charges '$got' for the recorded connections"
[[ "$(stat -c %a "$work/parent/cwd/nordnet.log")" == 644 ]] || fail "a new log is not of mode 0644 under umask 022"

# A log of the parent directory is appended to, as the report reads it.
mv "$work/parent/cwd/nordnet.log" "$work/parent/nordnet.log"
(cd "$work/parent/cwd" && "$binary" --record=30 --end=2026-06-20T12:00:00 nordnet)
[[ ! -e "$work/parent/cwd/nordnet.log" ]] || fail "a log of ../ is not the one appended to"
got=$(charged "$work/parent/cwd" 6.2026)
[[ "$got" == "150 86400 100000 0 59 30 " ]] || fail "after appending to ../nordnet.log the report charges '$got'"

# --log-dir: the lowered name below it, whatever ../ and ./ hold.
mkdir -p "$work/logs"
(cd "$work/parent/cwd" && "$binary" --record=45 --end=2026-06-21T12:00:00 --log-dir="$work/logs" NORDNET)
got=$(charged "$work/parent/cwd" 6.2026 --log-dir="$work/logs" --config=../telmony.cfg)
[[ "$got" == "45 " ]] || fail "a log below --log-dir gives '$got'"

# 50 recordings at once on one log, which ends in a cut line: 50 whole lines behind it.
printf 'DATE 01.07.2026 START 10:00:00 END 10:0' >"$work/logs/nordnet.log"
pids=()
for i in $(seq 1 50); do
  "$binary" --record="$i" --end=2026-07-15T12:00:00 --log-dir="$work/logs" nordnet &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a recording of the 50 failed"; done
lines=$(wc -l <"$work/logs/nordnet.log")
[[ "$lines" == 51 ]] || fail "50 recordings at once leave $lines line feeds, not 51"
whole=$(grep -cE '^DATE 15\.07\.2026 START 11:59:[0-5][0-9] END 12:00:00 DURATION 0 min, [0-9]+ sec$' \
  "$work/logs/nordnet.log" || true)
[[ "$whole" == 50 ]] || fail "50 recordings at once leave $whole whole lines"
got=$(charged "$work/parent/cwd" 7.2026 --log-dir="$work/logs" --config=../telmony.cfg | tr ' ' '\n' | sort -n | tr '\n' ' ')
[[ "$got" == "$(seq 1 50 | tr '\n' ' ')" ]] || fail "the 50 recorded connections are charged as '$got'"

# A log that another process holds locked: a bounded wait, then status 1 and the log unchanged.
if command -v flock >/dev/null; then
  before=$(md5sum <"$work/logs/nordnet.log")
  status=0
  flock "$work/logs/nordnet.log" sleep 8 &
  holder=$!
  sleep 0.5
  start=$(date +%s)
  "$binary" --record=5 --log-dir="$work/logs" nordnet 2>"$work/stderr" || status=$?
  took=$(($(date +%s) - start))
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  [[ $status == 1 ]] || fail "a recording on a locked log ends with status $status"
  ((took <= 7)) || fail "a recording on a locked log waited ${took}s"
  grep -q 'holds its lock' "$work/stderr" || fail "a locked log is not named as such: $(cat "$work/stderr")"
  [[ "$(md5sum <"$work/logs/nordnet.log")" == "$before" ]] || fail "a recording that gave up changed the log"
fi

((failed == 0)) && echo "every recording read back as recorded"
exit $failed
