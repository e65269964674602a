#!/usr/bin/env bash
# Times a range of twelve months (--to) against its first month alone on many hosts, each host's
# log holding connections of every month of the year: a range reads each log once for all its
# months, so its twelve months should cost at most 2.5 times the one month. Prints the peak memory
# of both. A benchmark, not a test: it never fails on a time.
#
#   bench/run_range.sh                          build into build-bench/ and measure
#   HOSTS=10000 LINES=240 bench/run_range.sh    other sizes (default 2,000 hosts of 120 lines)
#   ROUNDS=5 RUNS=3 bench/run_range.sh          more rounds (default 3) of more runs (default 1)
#   TELMONY=path/to/telmony bench/run_range.sh  measure that binary instead of building one
#   BENCH_TMP=/some/dir bench/run_range.sh      where the inputs go (about 16 MB by default)
#
# The two commands run in alternating rounds; a figure is the median over the rounds of each
# round's median wall time, and of its processor time (user + system).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-3}
runs=${RUNS:-1}
build=${BUILD:-$root/build-bench}
hosts=${HOSTS:-2000}
lines=${LINES:-120}

source "$root/bench/build.sh"

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/telmony-range.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cwd"
# Each log's lines are of January, then February, ... then December, as a log is written.
"$input" hosts "$hosts" "$lines" "$work" 12

echo "telmony:   $telmony"
echo "machine:   $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start; $rounds rounds of $runs runs"
echo "hosts:     $hosts, $lines connections each over the 12 months of 2026"
echo

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# timing COMMAND...: "WALL CPU", the medians over RUNS runs in $work/cwd.
timing() {
  local i line walls=() cpus=()
  for ((i = 0; i < runs; i++)); do
    line=$(cd "$work/cwd" && TIMEFORMAT='%3R %3U %3S' && { time "$@" >/dev/null 2>&1; } 2>&1) || true
    walls+=("$(awk '{print $1}' <<<"$line")")
    cpus+=("$(awk '{print $2 + $3}' <<<"$line")")
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
}

peak() { (cd "$work/cwd" && /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1); }

# The check: the range's first month is the month alone (the lines between its title and the next
# month's), and every run warms the page cache.
(cd "$work/cwd" && "$telmony" '*' 1.2026 >"$work/month.txt")
(cd "$work/cwd" && "$telmony" '*' 1.2026 --to=12.2026 >"$work/range.txt")
echo "month:     $(grep -c '^Total' "$work/month.txt") Total rows; range: $(grep -c '^Total' "$work/range.txt")"

w1=() c1=() w2=() c2=()
for ((r = 0; r < rounds; r++)); do
  read -r w c < <(timing "$telmony" '*' 1.2026); w1+=("$w") c1+=("$c")
  read -r w c < <(timing "$telmony" '*' 1.2026 --to=12.2026); w2+=("$w") c2+=("$c")
done
m() { printf '%s\n' "$@" | median; }
one_w=$(m "${w1[@]}") one_c=$(m "${c1[@]}") range_w=$(m "${w2[@]}") range_c=$(m "${c2[@]}")
printf '%-34s %8s %8s %10s\n' "" "wall s" "cpu s" "peak MB"
printf '%-34s %8.3f %8.3f %10.1f\n' \
  "one month, '*' 1.2026" "$one_w" "$one_c" "$(($(peak "$telmony" '*' 1.2026)))e-3" \
  "12 months, --to=12.2026" "$range_w" "$range_c" "$(($(peak "$telmony" '*' 1.2026 --to=12.2026)))e-3"
awk -v a="$range_w" -v b="$one_w" -v c="$range_c" -v d="$one_c" \
  'BEGIN {printf "12 months / one month: %.2f wall, %.2f cpu (target: at most 2.5)\n", a / b, c / d}'
