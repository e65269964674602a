#!/usr/bin/env bash
# The loop of the manual and the README, which reports the hosts that --list-hosts prints one by one
# with --exact, adds up to the report of '*': per currency, the hosts' Totals make the totals of all
# hosts, with names that a script easily gets wrong (a blank, a tab, "*", a leading "-", capitals,
# UTF-8) and a name that is the beginning of another.
#   exact_loop_sums.sh <telmony>
set -euo pipefail
binary=$(realpath "$1")
telmony() { "$binary" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

names=("my host" $'tab\there' "star*" "-x" "UpperCase" $'caf\xc3\xa9' "my")
currencies=(DM CHF DM CHF DM CHF DM)
{
  for i in "${!names[@]}"; do
    printf '[%s]\nu 0.%02d %s\nt a 60 Minute\nd 01234567 a\n\n' "${names[i]}" $((i + 11)) "${currencies[i]}"
  done
} >telmony.cfg
for i in "${!names[@]}"; do
  log="${names[i],,}.log"
  # UTF-8 capitals are no capitals for the lookup: only A to Z are lowered.
  [[ ${names[i]} == UpperCase ]] && log=uppercase.log
  printf 'DATE 14.04.1998 START 10:00:00 END 10:%02d:00 DURATION %d min, 0 sec\n' $((i + 1)) $((i + 1)) >"$log"
done

# The hosts' Totals of a series of reports, summed per currency: "DM 1.23" lines, sorted.
sum_totals() {
  awk '/Cost \(/ { c = $0; sub(/.*Cost \( */, "", c); sub(/\).*/, "", c) }
       /^Total / { sum[c] += $NF }
       END { for (c in sum) printf "%s %.2f\n", c, sum[c] }' | LC_ALL=C sort
}

# The documented loop, as a user types it.
status=0
looped=$(telmony --list-hosts | while IFS= read -r h; do telmony --exact -- "$h" 4.98 || echo "status $? for <$h>"; done) ||
  status=$?
if ((status != 0)) || grep -q '^status ' <<<"$looped"; then
  echo "the loop failed:"; grep '^status ' <<<"$looped" || true; exit 1
fi
reports=$(grep -c '^Host definition: ' <<<"$looped")
if ((reports != ${#names[@]})); then
  echo "the loop gave $reports reports for ${#names[@]} hosts:"; grep '^Host definition: ' <<<"$looped"; exit 1
fi

all=$(telmony '*' 4.98)
expected=$(sed -n '/^Total amount all hosts$/,$p' <<<"$all" | awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { printf "%s %.2f\n", $2, $1 }' |
  LC_ALL=C sort)
actual=$(sum_totals <<<"$looped")
if [[ -z "$expected" || "$expected" != "$actual" ]]; then
  echo "the loop's totals per currency differ from the report of '*' (expected, then actual):"
  echo "$expected"; echo "--"; echo "$actual"
  exit 1
fi
# Each host once, with the same figures as in the report of '*'.
if [[ "$(grep -E '^(Host definition|Total )' <<<"$looped")" != "$(grep -E '^(Host definition|Total )' <<<"$all" | grep -v '^Total amount')" ]]; then
  echo "the loop's hosts or Totals differ from those of the report of '*'"; exit 1
fi
echo "the loop over ${#names[@]} hosts adds up to the report of '*': $(tr '\n' ' ' <<<"$actual")"
