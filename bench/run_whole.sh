#!/usr/bin/env bash
# Times telmony end to end on generated inputs, each case beside a reference measured in the same
# run, and prints the ratios. A benchmark, not a test: it never fails on a time.
#
#   bench/run_whole.sh                 build into build-bench/ and measure every case
#   RUNS=9 bench/run_whole.sh          more runs per median (default 5; 3 for the 1 GB log)
#   BENCH_TMP=/some/dir bench/run_whole.sh   where the inputs go (default: $TMPDIR or /tmp)
#   TELMONY=path/to/telmony bench/run_whole.sh   measure that binary instead of building one
#
# Wall times are medians from hyperfine when it is installed, otherwise from the script's own
# timer; peak resident memory comes from /usr/bin/time -v. Inputs sit in the page cache for every
# run (a warm-up run reads them first), for telmony and its reference alike.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
runs_big=${RUNS_BIG:-3}
build=${BUILD:-$root/build-bench}
month=1.2026

log1_lines=1000000
log2_lines=15000000
log4_lines=10000
log4_minutes=$((log4_lines * 43200))
small_log_lines=20

if [[ ! -x /usr/bin/time ]]; then
  echo "run_whole.sh needs /usr/bin/time (Debian package time)" >&2
  exit 2
fi

# --- build -------------------------------------------------------------------------------------
if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELMONY_BENCH=ON -DTELMONY_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target telmony telmony_bench_input >/dev/null
telmony=$(realpath "${TELMONY:-$build/telmony}")
input=$build/bench/telmony_bench_input

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/telmony-whole.XXXXXX")
trap 'rm -rf "$work"' EXIT
${CC:-cc} -O2 -o "$work/floor" "$root/bench/floor.c"

have_hyperfine=false
command -v hyperfine >/dev/null && have_hyperfine=true

echo "telmony:   $telmony"
echo "machine:   $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "timer:     $($have_hyperfine && hyperfine --version || echo "own timer (hyperfine not installed)"), $runs runs per median"
echo "inputs in: $work"
df -h "$work" | tail -1 | awk '{print "disk:      " $4 " free before the inputs"}'
echo

# --- measuring ---------------------------------------------------------------------------------
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# check NAME DIR COMMAND...: one run that warms the page cache and must end with status 0.
check() {
  local name=$1 dir=$2
  shift 2
  local status=0
  (cd "$dir" && "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
  if ((status != 0)) || [[ -s $work/$name.err ]]; then
    echo "warning: '$*' in $name ended with status $status; its error stream:" >&2
    head -5 "$work/$name.err" >&2
  fi
}

# reported NAME: "" when the check run of NAME printed a host report, else a note that its
# figure measures no real work.
reported() { grep -q '^Total ' "$work/$1.out" && echo "" || echo " [no report printed: figure means nothing]"; }

# seconds RUNS DIR COMMAND...: median wall time in seconds.
seconds() {
  local count=$1 dir=$2
  shift 2
  if $have_hyperfine; then
    local quoted
    quoted=$(printf '%q ' "$@")
    (cd "$dir" && hyperfine -N --warmup 1 --runs "$count" --output null --style none \
      --export-json "$work/hyperfine.json" "$quoted" >/dev/null)
    grep -o '"median": *[0-9.e+-]*' "$work/hyperfine.json" | head -1 | sed 's/.*: *//'
  else
    local i start end
    for ((i = 0; i < count; i++)); do
      start=$EPOCHREALTIME
      (cd "$dir" && "$@" >/dev/null 2>&1) || true
      end=$EPOCHREALTIME
      awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
    done | median
  fi
}

# peak_kb RUNS DIR COMMAND...: median peak resident memory in KB, from /usr/bin/time -v.
peak_kb() {
  local count=$1 dir=$2
  shift 2
  local i
  for ((i = 0; i < count; i++)); do
    (cd "$dir" && /usr/bin/time -v -o "$work/time-v.txt" "$@" >/dev/null 2>&1) || true
    sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time-v.txt"
  done | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
met() { awk -v v="$1" -v limit="$2" 'BEGIN {print (v != "n/a" && v <= limit) ? "met" : "NOT met"}'; }
ms() { awk -v s="$1" 'BEGIN {printf "%.1f ms", s * 1000}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }

results=()
row() { results+=("$(printf '%-34s %-26s %-30s %s' "$@")"); }

# A single host "bench" with the benchmark tariff and the given log.
single_host_dir() {
  local dir=$work/$1
  mkdir -p "$dir"
  "$input" config bench >"$dir/telmony.cfg"
  echo "$dir"
}

# --- 1: a month of 1,000,000 connections against wc -l ------------------------------------------
dir1=$(single_host_dir log1)
"$input" log "$log1_lines" 1 >"$dir1/bench.log"
size1=$(stat -c %s "$dir1/bench.log")
echo "1. $log1_lines connections, $((size1 / 1000000)) MB"
check log1 "$dir1" "$telmony" bench "$month"
grep '^Total' "$work/log1.out" | sed 's/^/   /' || echo "   (no Total row printed)"
check wc1 "$dir1" wc -l bench.log
t1=$(seconds "$runs" "$dir1" "$telmony" bench "$month")
w1=$(seconds "$runs" "$dir1" wc -l bench.log)
r1=$(ratio "$t1" "$w1")
rss1=$(peak_kb "$runs" "$dir1" "$telmony" bench "$month")
echo "   telmony $(ms "$t1"), wc -l $(ms "$w1"): ${r1}x; peak RSS $(mb "$rss1")"
row "1. 1M-line log, time" "telmony $(ms "$t1")" "wc -l $(ms "$w1")" "${r1}x (target <= 5x): $(met "$r1" 5)$(reported log1)"

# --- 2: 15,000,000 lines: peak memory -------------------------------------------------------------
dir2=$(single_host_dir log2)
"$input" log "$log2_lines" 2 >"$dir2/bench.log"
size2=$(stat -c %s "$dir2/bench.log")
echo "2. $log2_lines connections, $((size2 / 1000000)) MB; $(df -h "$work" | tail -1 | awk '{print $4}') left on the disk"
check log2 "$dir2" "$telmony" bench "$month"
grep '^Total' "$work/log2.out" | sed 's/^/   /' || echo "   (no Total row printed)"
rss2=$(peak_kb "$runs_big" "$dir2" "$telmony" bench "$month")
t2=$(seconds "$runs_big" "$dir2" "$telmony" bench "$month")
w2=$(seconds "$runs_big" "$dir2" wc -l bench.log)
rm -f "$dir2/bench.log"
r2=$(ratio "$t2" "$w2")
growth=$(awk -v a="$rss2" -v b="$rss1" 'BEGIN {printf "%.0f", a - b}')
echo "   peak RSS $(mb "$rss2") (log 1: $(mb "$rss1")); telmony $(ms "$t2"), wc -l $(ms "$w2"): ${r2}x"
row "2. 15M-line log, peak RSS" "telmony $(mb "$rss2")" "log 1 $(mb "$rss1")" \
  "$(awk -v a="$rss2" -v g="$growth" 'BEGIN {print ((a <= 16384 && g <= 2048 && g >= -2048) ? "met" : "NOT met")}') (target <= 16 MB, within 2 MB)$(reported log2)"
row "2. 15M-line log, time" "telmony $(ms "$t2")" "wc -l $(ms "$w2")" "${r2}x (not a target)"

# --- 3: 5,000 and 10,000 hosts --------------------------------------------------------------------
for hosts in 5000 10000; do
  mkdir -p "$work/hosts$hosts"
  "$input" hosts "$hosts" "$small_log_lines" "$work/hosts$hosts"
  check "hosts$hosts" "$work/hosts$hosts" "$telmony" '*' "$month"
done
echo "3. configurations of 5000 and 10000 hosts, $small_log_lines connections per host"
echo "   host reports printed: $(grep -c '^Total ' "$work/hosts5000.out" || true) and $(grep -c '^Total ' "$work/hosts10000.out" || true)"
h5=$(seconds "$runs" "$work/hosts5000" "$telmony" '*' "$month")
h10=$(seconds "$runs" "$work/hosts10000" "$telmony" '*' "$month")
r3=$(ratio "$h10" "$h5")
echo "   10000 hosts $(ms "$h10"), 5000 hosts $(ms "$h5"): ${r3}x"
row "3. 10,000 hosts, time" "telmony $(ms "$h10")" "5,000 hosts $(ms "$h5")" "${r3}x (target <= 2.3x): $(met "$r3" 2.3)$(reported hosts10000)"
rm -rf "$work/hosts5000" "$work/hosts10000"

# --- 4: 10,000 month-long connections against the floor of the charging ---------------------------
dir4=$(single_host_dir log4)
"$input" month-long "$log4_lines" >"$dir4/bench.log"
echo "4. $log4_lines connections of 30 days, $log4_minutes charged minutes"
check log4 "$dir4" "$telmony" bench "$month"
grep '^Total' "$work/log4.out" | sed 's/^/   /' || echo "   (no Total row printed)"
check floor "$dir4" "$work/floor" "$log4_minutes" 0.6666666666666666
t4=$(seconds "$runs" "$dir4" "$telmony" bench "$month")
f4=$(seconds "$runs" "$dir4" "$work/floor" "$log4_minutes" 0.6666666666666666)
r4=$(ratio "$t4" "$f4")
echo "   telmony $(ms "$t4"), floor $(ms "$f4"): ${r4}x"
row "4. month-long connections, time" "telmony $(ms "$t4")" "floor $(ms "$f4")" "${r4}x (target <= 6x): $(met "$r4" 6)$(reported log4)"

echo
printf '%-34s %-26s %-30s %s\n' "case" "measured" "reference (same run)" "ratio / target"
printf '%s\n' "${results[@]}"
