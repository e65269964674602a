#!/usr/bin/env bash
# A failed write of standard output is never success: in every mode, output sent to a full device
# or into a pipe that nobody reads (with SIGPIPE ignored, so that the write fails instead of ending
# the program) ends with "telmony: write error: <reason>" on the error stream and status 1. A failed
# write of the error stream ends with status 1 as well.
#   write_errors.sh <telmony> <examples directory>
set -uo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
cp "$examples"/telmony.cfg "$examples"/*.log "$data/"
# A log whose views are longer than the output buffer, so that the write fails in mid-run, not
# only at the final flush.
for day in $(seq -w 1 30); do
  for hour in $(seq -w 0 23); do
    for minute in 0 2 4; do
      echo "campus  DATE $day.04.1998 START $hour:${minute}5:00 END $hour:$((minute + 1))0:00 DURATION 5 min, 0 sec"
    done
  done
done >"$data/campus.log"

# label | arguments, separated by spaces (no argument holds one)
cases=(
  "report|* 4.98"
  "one host|nordnet 4.98"
  "connections view, long|* 4.98 --connections"
  "daily view|* 4.98 --daily"
  "range with comparison|nordnet 4.98 --to=6.98 --rate-as=campus"
  "CSV|* 4.98 --format=csv"
  "CSV connections, long|* 4.98 --format=csv --connections"
  "JSON|* 4.98 --format=json"
  "JSON connections, long|* 4.98 --format=json --connections"
  "check|--check * 4.98"
  "check as JSON|--check * 4.98 --format=json"
  "host list|--list-hosts"
  "help|--help"
  "short help|-h"
  "version|--version"
  "prompted month|*"
)

failed=0
# Runs one case with standard output on the file descriptor or path given; checks status and
# message.
check_case() {  # how, label, arguments...
  local how=$1 label=$2
  shift 2
  local status=0
  if [[ $how == full ]]; then
    (cd "$data" && "$binary" "$@" >/dev/full 2>"$work/stderr" <<<"4.98") || status=$?
    expected="telmony: write error: No space left on device"
  else
    (cd "$data" && trap '' PIPE && exec "$binary" "$@" >&4 2>"$work/stderr" <<<"4.98") || status=$?
    expected="telmony: write error: Broken pipe"
  fi
  if ((status != 1)); then
    echo "$how, $label: status $status, not 1"; failed=1
  fi
  if [[ $(tail -n 1 "$work/stderr") != "$expected" ]]; then
    echo "$how, $label: the error stream does not end with '$expected':"; cat "$work/stderr"; failed=1
  fi
  if (($(grep -c "write error" "$work/stderr") != 1)); then
    echo "$how, $label: the write error is not reported once:"; cat "$work/stderr"; failed=1
  fi
}

# A pipe whose only reader is gone before the program starts: the read-write descriptor that
# opened the FIFO without blocking is closed, leaving the write end alone.
mkfifo "$work/pipe"
exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-

for entry in "${cases[@]}"; do
  label=${entry%%|*}
  read -r -a arguments <<<"${entry#*|}"
  set -f
  check_case full "$label" "${arguments[@]}"
  check_case pipe "$label" "${arguments[@]}"
  set +f
done

# With --output, a failed write names the file instead: "telmony: FILE: <reason>", status 1, once,
# and nothing on standard output. (--help and --version print on standard output alone.)
for entry in "${cases[@]}"; do
  label=${entry%%|*}
  [[ $label == *help* || $label == version ]] && continue
  read -r -a arguments <<<"${entry#*|}"
  set -f
  status=0
  (cd "$data" && "$binary" "${arguments[@]}" --output=/dev/full >"$work/stdout" 2>"$work/stderr" <<<"4.98") || status=$?
  set +f
  expected="telmony: /dev/full: No space left on device"
  if ((status != 1)) || [[ $(tail -n 1 "$work/stderr") != "$expected" ]] || [[ -s $work/stdout ]] ||
    (($(grep -c "No space left" "$work/stderr") != 1)); then
    echo "output file, $label: status $status, not 1 with '$expected' once and nothing on standard output:"
    cat "$work/stderr"; failed=1
  fi
done

# A failed write of the error stream fails the run as well: every case whose error stream holds
# something (a note, a prompt, a message) ends with status 1 when that stream is a full device, and a
# case that writes nothing there keeps its status. Standard output is a full device too, or writable.
extra_cases=("prompt on the error stream|* --format=json" "unknown host|nosuchhost 4.98" "unknown option|--bogus")
for entry in "${cases[@]}" "${extra_cases[@]}"; do
  label=${entry%%|*}
  set -f
  read -r -a arguments <<<"${entry#*|}"
  status=0
  (cd "$data" && "$binary" "${arguments[@]}" >/dev/null 2>"$work/stderr" <<<"4.98") || status=$?
  full_status=0
  (cd "$data" && "$binary" "${arguments[@]}" >/dev/null 2>/dev/full <<<"4.98") || full_status=$?
  both_status=0
  (cd "$data" && "$binary" "${arguments[@]}" >/dev/full 2>/dev/full <<<"4.98") || both_status=$?
  set +f
  expected=$status
  [[ -s $work/stderr ]] && expected=1
  if ((full_status != expected)); then
    echo "error stream full, $label: status $full_status, not $expected"; failed=1
  fi
  if ((both_status != 1)); then
    echo "both streams full, $label: status $both_status, not 1"; failed=1
  fi
done
[[ -n $(cd "$data" && "$binary" '*' --format=json 2>&1 >/dev/null <<<"4.98") ]] ||
  { echo "the JSON prompt is not on the error stream, so the case above shows nothing"; failed=1; }

# The same runs with a writable output succeed: the failures above come from the output alone.
for entry in "${cases[@]}"; do
  label=${entry%%|*}
  set -f
  read -r -a arguments <<<"${entry#*|}"
  status=0
  (cd "$data" && "$binary" "${arguments[@]}" >/dev/null 2>"$work/stderr" <<<"4.98") || status=$?
  set +f
  if ((status != 0)) || grep -q "write error" "$work/stderr"; then
    echo "writable, $label: status $status"; cat "$work/stderr"; failed=1
  fi
done
exit $failed
