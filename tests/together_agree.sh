#!/usr/bin/env bash
# The figures of --together against a run that has the same connections in one log: the logs of the
# hosts of a line, put together in the order of their dates and starts, as the log of one host
# rated under the same sections, cost what the line costs, month by month and over a range.
#   together_agree.sh <telmony> <source dir>
set -uo pipefail
telmony=$(realpath "$1")
source_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

offers="$source_dir/tests/e2e/together_two_offers_text/cwd/offers.cfg"
rate=(--tariffs=offers.cfg --rate-as=flat --rate-as=percall)

# The lines of the logs of the named hosts, sorted by the date and start of each connection.
one_log() {
  local dir=$1; shift
  for host in "$@"; do cat "$dir/$host.log"; done |
    awk '{ if (match($0, /DATE +[0-9]+\.[0-9]+\.[0-9]+/)) { split(substr($0, RSTART + 5, RLENGTH - 5), d, ".");
             key = sprintf("%04d%02d%02d", d[3], d[2], d[1]) } else key = "00000000";
           start = match($0, /START +[0-9:]+/) ? substr($0, RSTART + 6, RLENGTH - 6) : "";
           gsub(/ /, "", start); print key " " start "\t" $0 }' |
    LC_ALL=C sort -s -k1,2 | cut -f2-
}

# compare <name> <folder of the configuration and logs> <month> [--to=...]
compare() {
  local name=$1 dir=$2 month=$3; shift 3
  local case="$work/$name"
  mkdir -p "$case/hosts" "$case/line"
  cp "$dir"/*.cfg "$dir"/*.log "$case/hosts/"
  cp "$offers" "$case/hosts/offers.cfg"
  (cd "$case/hosts" && "$telmony" '*' "$month" "$@" "${rate[@]}" --together --format=json) >"$case/together.json" ||
    fail "$name: the run with --together failed"
  local member='.months[]'
  [[ $# -gt 0 ]] && member='.summary'
  mapfile -t hosts < <(jq -r "$member.together[0].hosts[]" "$case/together.json" | sort -u)
  [[ ${#hosts[@]} -ge 2 ]] || fail "$name: the line should hold two hosts or more, holds ${hosts[*]}"
  cp "$offers" "$case/line/offers.cfg"
  printf '[line]\nu 0.12 DM\nt a 60 Minute\n' >"$case/line/telmony.cfg"
  one_log "$case/hosts" "${hosts[@]}" >"$case/line/line.log"
  (cd "$case/line" && "$telmony" line "$month" "$@" "${rate[@]}" --format=json) >"$case/line.json" ||
    fail "$name: the run of the one log failed"
  local together line
  if [[ $# -gt 0 ]]; then
    together=$(jq -c '[.summary.together[0].rated_as[] | [.section, .currency, .seconds, .units, .cost]]' "$case/together.json")
    line=$(jq -c '[.summary.hosts[0].rated_as[] | [.host, .currency, .seconds, .units, .cost]]' "$case/line.json")
  else
    # A month's versions of a section too: each prices the connections that start while it holds.
    local figures='.currency, .seconds, .units, .cost, [.versions // [] | .[] | [.from, .total, .terms]]'
    together=$(jq -c "[.months[0].together[0].rated_as[] | [.section, $figures]]" "$case/together.json")
    line=$(jq -c "[.months[0].hosts[0].rated_as[] | [.host, $figures]]" "$case/line.json")
  fi
  [[ "$together" != "[]" && "$together" == "$line" ]] || fail "$name: the line costs $together, the one log $line"
}

e2e="$source_dir/tests/e2e/together_two_offers_text/cwd"
compare april "$e2e" 4.98
compare may "$e2e" 5.98
compare range "$e2e" 4.98 --to=5.98
# The examples: two hosts in DM, one in CHF that no line of DM holds; connections over a month's end.
compare examples_march "$source_dir/examples" 3.98
compare examples_april "$source_dir/examples" 4.98
compare examples_range "$source_dir/examples" 3.98 --to=5.98

# The same offers with later versions: one that begins within April, one on 1 May (which owes May's
# fee and has May's included units), one on the day before April's end.
offers="$work/versioned_offers.cfg"
cat >"$offers" <<'EOF'
[flat]
u 0.09 DM
t a 60 Any time
$ period 9.90
$ included 100
$ from 03.04.1998
u 0.05 DM
$ connection 0.02
$ from 01.05.1998
$ period 4.00
$ included 10
[percall]
u 0.10 DM
t a 120 Any time
$ connection 0.06
$ minimum 2
$ from 30.04.1998
u 0.12 DM
EOF
compare versions_april "$e2e" 4.98
compare versions_may "$e2e" 5.98
compare versions_range "$e2e" 4.98 --to=5.98
compare versions_examples_april "$source_dir/examples" 4.98
compare versions_examples_range "$source_dir/examples" 3.98 --to=5.98

exit "$failed"
