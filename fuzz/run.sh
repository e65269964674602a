#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on a scratch copy of its seed corpus, and fails when
# any target reports a finding. The inputs of findings are kept in <build>/fuzz-findings/.
#
#   fuzz/run.sh <build directory> <seconds per target> [target ...]
# FUZZ_TIMEOUT (default 10) is the seconds one input may take; on a loaded machine a low-priority
# run can stand still longer than that on an input that takes milliseconds.
set -euo pipefail
build=$(realpath "$1")
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

# Longest input per target: the line reader and the whole run need room for long lines.
declare -A max_len=([section]=4096 [log_line]=2048 [month]=1024 [host_pattern]=2048 [line_reader]=4096 [run]=8192 [options]=1024 [gzip_reader]=8192 [syslog_reader]=4096 [bill]=4096)

targets=("$@")
if ((${#targets[@]} == 0)); then
  for corpus in "$here"/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

findings="$build/fuzz-findings"
mkdir -p "$findings"
failed=()
for name in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  work=$(mktemp -d)
  cp -a "$here/corpus/$name/." "$work/"
  options=(-max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -max_len="${max_len[$name]:-4096}"
           -print_final_stats=1 -artifact_prefix="$findings/$name-")
  [[ -f "$here/dict/$name.dict" ]] && options+=(-dict="$here/dict/$name.dict")
  log="$build/fuzz-$name.log"
  echo "fuzz_$name: $seconds s on a copy of fuzz/corpus/$name"
  if "$binary" "${options[@]}" "$work" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | sed 's/^/  /'
  else
    echo "  FINDING in fuzz_$name (full output: $log):"
    grep -v -E '^#[0-9]+' "$log" | tail -40 | sed 's/^/  /'
    failed+=("$name")
  fi
  rm -rf "$work"
done
if ((${#failed[@]})); then
  echo "fuzz findings in: ${failed[*]} (inputs in $findings)"
  exit 1
fi
