#!/usr/bin/env bash
# Times telmony end to end on generated inputs, each case beside a reference measured in the same
# run, and prints the ratios. A benchmark, not a test: it never fails on a time.
#
#   bench/run_whole.sh                 build into build-bench/ and measure every case
#   ROUNDS=9 RUNS=5 bench/run_whole.sh   more rounds (default 5; 3 of one run for the 1 GB log),
#                                        RUNS runs per round (default 3)
#   BENCH_TMP=/some/dir bench/run_whole.sh   where the inputs go (default: $TMPDIR or /tmp)
#   TELMONY=path/to/telmony bench/run_whole.sh   measure that binary instead of building one
#   LOG1_LINES=, LOG2_LINES=, LOG4_LINES=    smaller logs for a quick try (the targets need the defaults)
#
# Cases: 1 a 1M-line log against wc -l; 2 a 15M-line (1 GB) log, peak memory; 3 10,000 hosts against
# 5,000; 4 month-long connections against a floor; 5 the csv and json connection views and the html
# page with --daily against the text report of log 1, and their peak memory on the log of case 2.
#
# Each program and its reference run in alternating rounds; a figure is the median over the
# rounds of the round's median wall time (hyperfine when it is installed, otherwise the script's
# own timer) and of its processor time (user + system). Peak resident memory comes from
# /usr/bin/time -v. Inputs sit in the page cache for every run (a first run reads them), for
# telmony and its reference alike.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
rounds_big=${ROUNDS_BIG:-3}
build=${BUILD:-$root/build-bench}
month=1.2026

log1_lines=${LOG1_LINES:-1000000}
log2_lines=${LOG2_LINES:-15000000}
log4_lines=${LOG4_LINES:-10000}
log4_minutes=$((log4_lines * 43200))
small_log_lines=20

if [[ ! -x /usr/bin/time ]]; then
  echo "run_whole.sh needs /usr/bin/time (Debian package time)" >&2
  exit 2
fi

# --- build -------------------------------------------------------------------------------------
source "$root/bench/build.sh"

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/telmony-whole.XXXXXX")
trap 'rm -rf "$work"' EXIT
${CC:-cc} -O2 -o "$work/floor" "$root/bench/floor.c"

have_hyperfine=false
command -v hyperfine >/dev/null && have_hyperfine=true

echo "telmony:   $telmony"
echo "machine:   $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "timer:     $($have_hyperfine && hyperfine --version || echo "own timer (hyperfine not installed)"), $rounds rounds of $runs runs"
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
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


# timing RUNS DIR COMMAND...: "WALL CPU" in seconds over RUNS runs: the median wall time, and the
# processor time (user + system) of a run, which other work on the machine inflates far less.
timing() {
  local count=$1 dir=$2
  shift 2
  if $have_hyperfine; then
    local quoted field
    quoted=$(printf '%q ' "$@")
    (cd "$dir" && hyperfine -N --runs "$count" --output null --style none \
      --export-json "$work/hyperfine.json" "$quoted" >/dev/null 2>&1)
    field() { grep -o "\"$1\": *[0-9.e+-]*" "$work/hyperfine.json" | head -1 | sed 's/.*: *//'; }
    # hyperfine gives the median of the wall times and the mean of the processor times.
    awk -v wall="$(field median)" -v usr="$(field user)" -v sys="$(field system)" \
      'BEGIN {printf "%.6f %.6f\n", wall, usr + sys}'
  else
    local i walls=() cpus=() line
    for ((i = 0; i < count; i++)); do
      line=$(cd "$dir" && TIMEFORMAT='%3R %3U %3S' && { time "$@" >/dev/null 2>&1; } 2>&1) || true
      walls+=("$(awk '{print $1}' <<<"$line")")
      cpus+=("$(awk '{print $2 + $3}' <<<"$line")")
    done
    echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
  fi
}

# pair ROUNDS RUNS: times the command in a_dir/a_cmd and its reference in b_dir/b_cmd in
# alternating rounds of RUNS runs each, so that a change in the machine's load between the two
# falls on both alike; prints "WALL_A CPU_A WALL_B CPU_B", each the median over the rounds.
pair() {
  local rounds=$1 count=$2 r a b
  local wa=() ca=() wb=() cb=()
  for ((r = 0; r < rounds; r++)); do
    a=$(timing "$count" "$a_dir" "${a_cmd[@]}")
    b=$(timing "$count" "$b_dir" "${b_cmd[@]}")
    wa+=("${a% *}") ca+=("${a#* }") wb+=("${b% *}") cb+=("${b#* }")
  done
  echo "$(printf '%s\n' "${wa[@]}" | median) $(printf '%s\n' "${ca[@]}" | median)" \
    "$(printf '%s\n' "${wb[@]}" | median) $(printf '%s\n' "${cb[@]}" | median)"
}
first() { echo "${1% * *}"; }
second() { echo "${1#* * }"; }

wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }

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
ms() { awk -v s="$1" 'BEGIN {printf "%.1f", s * 1000}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }

# reported NAME: nothing when the check run of NAME printed a host report, else a note that its
# figure measures no real work.
# The check of a csv view (NAME ending in csv) must have printed a data row, that of a json view its
# totals, any other a Total row.
reported() {
  local printed='^Total '
  case $1 in
    *csv) printed='^[0-9]*,[0-9]*,' ;;
    *json) printed='"totals":\[' ;;
    *html) printed='<tfoot><tr><th scope="row">Total</th>' ;;
  esac
  grep -q "$printed" "$work/$1.out" && echo "" || echo "  [no report printed: figure means nothing]"
}

summary=()
# compare LABEL NAME MEASURED REFERENCE-NAME REFERENCE LIMIT CHECKED: one line per time comparison,
# wall and processor time side by side; LIMIT "-" for a figure without a target.
compare() {
  local label=$1 name=$2 measured=$3 reference_name=$4 reference=$5 limit=$6 checked=$7
  local wall_ratio cpu_ratio verdict=""
  wall_ratio=$(ratio "$(wall "$measured")" "$(wall "$reference")")
  cpu_ratio=$(ratio "$(cpu "$measured")" "$(cpu "$reference")")
  if [[ $limit != - ]]; then
    verdict="target <= ${limit}x: wall $(met "$wall_ratio" "$limit"), cpu $(met "$cpu_ratio" "$limit")"
  fi
  summary+=("$(printf '%-26s %-11s %9s %9s   %-14s %9s %9s   %6sx %6sx   %s%s' "$label" \
    "$name" "$(ms "$(wall "$measured")")" "$(ms "$(cpu "$measured")")" \
    "$reference_name" "$(ms "$(wall "$reference")")" "$(ms "$(cpu "$reference")")" \
    "$wall_ratio" "$cpu_ratio" "$verdict" "$(reported "$checked")")")
  echo "   $name: wall $(ms "$(wall "$measured")") ms, cpu $(ms "$(cpu "$measured")") ms;" \
    "$reference_name: wall $(ms "$(wall "$reference")") ms, cpu $(ms "$(cpu "$reference")") ms;" \
    "ratio wall ${wall_ratio}x, cpu ${cpu_ratio}x"
}

# A single host "bench" with the benchmark tariff; its log is written by the caller.
single_host_dir() {
  local dir=$work/$1
  mkdir -p "$dir"
  "$input" config bench >"$dir/telmony.cfg"
  echo "$dir"
}

show_totals() { grep '^Total' "$work/$1.out" | sed 's/^/   /' || echo "   (no Total row printed)"; }

# --- 1: a month of 1,000,000 connections against wc -l ------------------------------------------
dir1=$(single_host_dir log1)
"$input" log "$log1_lines" 1 >"$dir1/bench.log"
echo "1. $log1_lines connections, $(($(stat -c %s "$dir1/bench.log") / 1000000)) MB"
check log1 "$dir1" "$telmony" bench "$month"
show_totals log1
check wc1 "$dir1" wc -l bench.log
a_dir=$dir1 a_cmd=("$telmony" bench "$month") b_dir=$dir1 b_cmd=(wc -l bench.log)
p1=$(pair "$rounds" "$runs")
t1=$(first "$p1") w1=$(second "$p1")
compare "1. 1M-line log" telmony "$t1" "wc -l" "$w1" 5 log1
rss1=$(peak_kb "$runs" "$dir1" "$telmony" bench "$month")
echo "   peak RSS $(mb "$rss1")"

# --- 2: 15,000,000 lines: peak memory -------------------------------------------------------------
dir2=$(single_host_dir log2)
"$input" log "$log2_lines" 2 >"$dir2/bench.log"
echo "2. $log2_lines connections, $(($(stat -c %s "$dir2/bench.log") / 1000000)) MB;" \
  "$(df -h "$work" | tail -1 | awk '{print $4}') left on the disk"
check log2 "$dir2" "$telmony" bench "$month"
show_totals log2
rss2=$(peak_kb "$rounds_big" "$dir2" "$telmony" bench "$month")
a_dir=$dir2 a_cmd=("$telmony" bench "$month") b_dir=$dir2 b_cmd=(wc -l bench.log)
p2=$(pair "$rounds_big" 1)
t2=$(first "$p2") w2=$(second "$p2")
compare "2. 15M-line log" telmony "$t2" "wc -l" "$w2" - log2
growth=$((rss2 - rss1))
memory_verdict=$(awk -v a="$rss2" -v g="$growth" 'BEGIN {print ((a <= 16384 && g <= 2048 && g >= -2048) ? "met" : "NOT met")}')
echo "   peak RSS $(mb "$rss2"), $((growth)) KB more than log 1: $memory_verdict"
echo "   (the log is kept for the memory of case 5 and removed there)"

# --- 3: 5,000 and 10,000 hosts --------------------------------------------------------------------
for hosts in 5000 10000; do
  mkdir -p "$work/hosts$hosts"
  "$input" hosts "$hosts" "$small_log_lines" "$work/hosts$hosts"
  check "hosts$hosts" "$work/hosts$hosts" "$telmony" '*' "$month"
done
echo "3. configurations of 5000 and 10000 hosts, $small_log_lines connections per host; host reports" \
  "printed: $(grep -c '^Total  ' "$work/hosts5000.out" || true) and $(grep -c '^Total  ' "$work/hosts10000.out" || true)"
a_dir=$work/hosts10000 a_cmd=("$telmony" '*' "$month") b_dir=$work/hosts5000 b_cmd=("$telmony" '*' "$month")
p3=$(pair "$rounds" "$runs")
h10=$(first "$p3") h5=$(second "$p3")
compare "3. hosts" "10,000" "$h10" "5,000" "$h5" 2.3 hosts10000
rm -rf "$work/hosts5000" "$work/hosts10000"

# --- 4: 10,000 month-long connections against the floor of the charging ---------------------------
dir4=$(single_host_dir log4)
"$input" month-long "$log4_lines" >"$dir4/bench.log"
echo "4. $log4_lines connections of 30 days, $log4_minutes charged minutes"
check log4 "$dir4" "$telmony" bench "$month"
show_totals log4
check floor "$dir4" "$work/floor" "$log4_minutes" 0.6666666666666666
a_dir=$dir4 a_cmd=("$telmony" bench "$month") b_dir=$dir4 b_cmd=("$work/floor" "$log4_minutes" 0.6666666666666666)
p4=$(pair "$rounds" "$runs")
t4=$(first "$p4") f4=$(second "$p4")
compare "4. month-long connections" telmony "$t4" floor "$f4" 6 log4

# --- 5: the views, csv and json connections and the html days, against the text report ----------
# One row or object per connection, or the page of the days, streamed: time against the classic
# report of log 1, peak memory on the 15,000,000-line log of case 2.
echo "5. --format=csv and --format=json with --connections, --format=html with --daily, on the logs of cases 1 and 2"
for format in csv json; do
  check "log1$format" "$dir1" "$telmony" bench "$month" "--format=$format" --connections
done
echo "   rows printed on log 1: csv $(($(grep -c '^[0-9]*,[0-9]*,' "$work/log1csv.out" || true))), json" \
  "$(grep -c '^{"line":' "$work/log1json.out" || true) (one per connection of the month)"
for format in csv json; do
  a_dir=$dir1 a_cmd=("$telmony" bench "$month" "--format=$format" --connections)
  b_dir=$dir1 b_cmd=("$telmony" bench "$month")
  p5=$(pair "$rounds" "$runs")
  compare "5. $format --connections" "$format" "$(first "$p5")" "text report" "$(second "$p5")" 2 "log1$format"
done
# The page with the days of the month: its time against the text report's, within 2 x.
check log1html "$dir1" "$telmony" bench "$month" --format=html --daily
a_dir=$dir1 a_cmd=("$telmony" bench "$month" --format=html --daily)
b_dir=$dir1 b_cmd=("$telmony" bench "$month")
p5=$(pair "$rounds" "$runs")
compare "5. html --daily" html "$(first "$p5")" "text report" "$(second "$p5")" 2 log1html
rss5csv=$(peak_kb "$rounds_big" "$dir2" "$telmony" bench "$month" --format=csv --connections)
rss5json=$(peak_kb "$rounds_big" "$dir2" "$telmony" bench "$month" --format=json --connections)
rss5html=$(peak_kb "$rounds_big" "$dir2" "$telmony" bench "$month" --format=html --daily)
rm -f "$dir2/bench.log"
memory5() { awk -v a="$1" 'BEGIN {print (a <= 16384) ? "met" : "NOT met"}'; }
echo "   peak RSS on the 15M-line log: csv $(mb "$rss5csv") ($(memory5 "$rss5csv")), json $(mb "$rss5json")" \
  "($(memory5 "$rss5json")), html --daily $(mb "$rss5html") ($(memory5 "$rss5html")); text report $(mb "$rss2")"

echo
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
echo "Times in ms: wall = median wall time; cpu = user + system time of a run."
printf '%-26s %-11s %9s %9s   %-14s %9s %9s   %7s %7s\n' case measured wall cpu reference wall cpu \
  "wall" "cpu"
printf '%s\n' "${summary[@]}"
printf '%-26s peak RSS %s; log 1 %s; target <= 16 MB and within 2 MB: %s%s\n' "2. 15M-line log, memory" \
  "$(mb "$rss2")" "$(mb "$rss1")" "$memory_verdict" "$(reported log2)"
for format in csv json html; do
  rss=rss5$format
  printf '%-26s peak RSS %s; target <= 16 MB: %s\n' "5. $format, 15M-line log" "$(mb "${!rss}")" "$(memory5 "${!rss}")"
done
