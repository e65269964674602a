#!/usr/bin/env bash
# Peak memory of the check without a month (--check, every line of the log looked at) on a log in
# which every line is a finding (its keywords in lower case), as text and as JSON, against the
# report of the same log: a check prints each finding as it is found, so its memory must not grow
# with the log. A benchmark, not a test: it never fails on a figure.
#
#   bench/run_check_memory.sh                     build into build-bench/ and measure
#   LOG_LINES=15000000 bench/run_check_memory.sh  a larger log (default 2,000,000 lines, 135 MB)
#   TELMONY=path/to/telmony bench/run_check_memory.sh   measure that binary instead
#   BENCH_TMP=/some/dir bench/run_check_memory.sh       where the log goes
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
lines=${LOG_LINES:-2000000}

source "$root/bench/build.sh"

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/telmony-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cwd"
"$input" config bench >"$work/telmony.cfg"
# Each line with "date" for "DATE": no connection, and a finding ("the keywords are read in
# capitals only").
"$input" log "$lines" 1 | sed 's/^DATE/date/' >"$work/bench.log"

echo "telmony:   $telmony"
echo "log:       $lines lines, $(du -k "$work/bench.log" | cut -f1) kB, every line a finding"
echo

# run NAME COMMAND...: the peak resident memory, the seconds and the lines printed.
run() {
  local name=$1 out
  shift
  out=$( (cd "$work/cwd" && /usr/bin/time -f '%M %e' "$@" 2>&1 >"$work/out" | tail -1) )
  printf '%-40s %8.1f MB %8.2f s %10d lines\n' "$name" "$(awk '{print $1 / 1000}' <<<"$out")" \
    "$(awk '{print $2}' <<<"$out")" "$(wc -l <"$work/out")"
}

run "report, telmony bench 1.2026" "$telmony" bench 1.2026 || true
run "check, telmony --check bench" "$telmony" --check bench || true
run "check as JSON, --format=json" "$telmony" --check bench --format=json || true
