#!/usr/bin/env bash
# Times --rotated on a 1M-line log split into four rotations, two of them gzip-compressed, beside
# the same lines in one log and the decompression alone (gzip -dc of the two compressed files):
# the rotated run should cost at most the one log plus the decompression. Also the peak memory of
# the rotated run, and of a compressed rotation that stands for 1 GB of text (a decompression
# bomb of 1 MB). A benchmark, not a test: it never fails on a time.
#
#   bench/run_rotated.sh                   build into build-bench/ and measure
#   ROUNDS=9 RUNS=5 bench/run_rotated.sh   more rounds (default 5) of more runs (default 3)
#   TELMONY=path/to/telmony bench/run_rotated.sh   measure that binary instead of building one
#   BENCH_TMP=/some/dir bench/run_rotated.sh       where the inputs go (about 200 MB)
#
# The three commands run in alternating rounds; a figure is the median over the rounds of each
# round's median wall time, and of its processor time (user + system).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
build=${BUILD:-$root/build-bench}
lines=${LOG_LINES:-1000000}

source "$root/bench/build.sh"

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/telmony-rotated.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/one/cwd" "$work/rotated/cwd" "$work/bomb/cwd"
"$input" config bench >"$work/one/telmony.cfg"
cp "$work/one/telmony.cfg" "$work/rotated/"
"$input" log "$lines" 1 >"$work/one/bench.log"
# Four rotations of a quarter each, the older ones compressed as log rotation leaves them.
quarter=$(((lines + 3) / 4))
(cd "$work/rotated" && split -l "$quarter" -d -a 1 ../one/bench.log part &&
  gzip -n -6 <part0 >bench.log.3.gz && gzip -n -6 <part1 >bench.log.2.gz && mv part2 bench.log.1 && mv part3 bench.log &&
  rm part0 part1)
printf 'DATE 01.01.2026 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec\n' >"$work/bomb/bench.log"
cp "$work/one/telmony.cfg" "$work/bomb/"
head -c 1000000000 /dev/zero | gzip -n -9 >"$work/bomb/bench.log.1.gz"

echo "telmony:   $telmony"
echo "machine:   $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start; $rounds rounds of $runs runs"
echo "log:       $lines lines, $(du -k "$work/one/bench.log" | cut -f1) kB; rotations: $(cd "$work/rotated" && ls -l bench.log* | awk '{printf "%s %d kB, ", $NF, $5 / 1024}')"
echo

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# timing DIR COMMAND...: "WALL CPU", the medians over RUNS runs.
timing() {
  local dir=$1 i line walls=() cpus=()
  shift
  for ((i = 0; i < runs; i++)); do
    line=$(cd "$dir" && TIMEFORMAT='%3R %3U %3S' && { time "$@" >/dev/null 2>&1; } 2>&1) || true
    walls+=("$(awk '{print $1}' <<<"$line")")
    cpus+=("$(awk '{print $2 + $3}' <<<"$line")")
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
}

decompress() { gzip -dc bench.log.3.gz bench.log.2.gz; }

# The checks: the same Total row, and every run warms the page cache.
one_total=$(cd "$work/one/cwd" && "$telmony" bench 1.2026 | grep '^Total')
rotated_total=$(cd "$work/rotated/cwd" && "$telmony" --rotated bench 1.2026 | grep '^Total')
echo "one log:   $one_total"
echo "rotated:   $rotated_total"
[[ $one_total == "$rotated_total" ]] || echo "warning: the Total rows differ" >&2
(cd "$work/rotated" && decompress >/dev/null)

w1=() c1=() w2=() c2=() w3=() c3=()
for ((r = 0; r < rounds; r++)); do
  read -r w c < <(timing "$work/one/cwd" "$telmony" bench 1.2026); w1+=("$w") c1+=("$c")
  read -r w c < <(timing "$work/rotated/cwd" "$telmony" --rotated bench 1.2026); w2+=("$w") c2+=("$c")
  read -r w c < <(timing "$work/rotated" bash -c "$(declare -f decompress); decompress"); w3+=("$w") c3+=("$c")
done
m() { printf '%s\n' "$@" | median; }
one_w=$(m "${w1[@]}") one_c=$(m "${c1[@]}") rot_w=$(m "${w2[@]}") rot_c=$(m "${c2[@]}") gz_w=$(m "${w3[@]}") gz_c=$(m "${c3[@]}")
printf '%-34s %8s %8s\n' "" "wall s" "cpu s"
printf '%-34s %8.3f %8.3f\n' "one log" "$one_w" "$one_c" "--rotated, 4 rotations, 2 gzip" "$rot_w" "$rot_c" \
  "gzip -dc of the 2 compressed" "$gz_w" "$gz_c"
awk -v ow="$one_w" -v oc="$one_c" -v rw="$rot_w" -v rc="$rot_c" -v gw="$gz_w" -v gc="$gz_c" 'BEGIN {
  printf "%-34s %8.3f %8.3f\n", "one log + gzip -dc (the target)", ow + gw, oc + gc
  printf "rotated / (one log + gzip -dc):   %.2f wall, %.2f cpu (target at most 1)\n", rw / (ow + gw), rc / (oc + gc) }'

peak() { (cd "$1" && shift && /usr/bin/time -v -o "$work/time-v.txt" "$@" >/dev/null 2>&1) || true
         sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time-v.txt"; }
echo
echo "peak memory: one log $(peak "$work/one/cwd" "$telmony" bench 1.2026) kB," \
  "--rotated $(peak "$work/rotated/cwd" "$telmony" --rotated bench 1.2026) kB," \
  "--rotated with a 1 MB rotation of 1 GB of text $(peak "$work/bomb/cwd" "$telmony" --rotated bench 1.2026) kB"
