#!/usr/bin/env bash
# The figures of --rate-as and --to against separate normal runs, read back from their JSON:
# - a host's log priced under two other sections (one in another currency) equals the normal
#   reports of those sections on a copy of the log;
# - every month of a range across a year's end equals a run for that month alone, and the
#   range's totals are the sums of the months' totals.
#   range_rate_as_agree.sh <telmony> <source dir>
set -uo pipefail
telmony=$(realpath "$1")
source_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# --rate-as: nordnet's log, and copies of it as the logs of campus and alpnet.
mkdir -p "$work/rate" "$work/copies"
cp "$source_dir/examples/telmony.cfg" "$source_dir/examples/nordnet.log" "$work/rate/"
cp "$source_dir/examples/telmony.cfg" "$work/copies/"
cp "$source_dir/examples/nordnet.log" "$work/copies/campus.log"
cp "$source_dir/examples/nordnet.log" "$work/copies/alpnet.log"
for month in 3.98 4.98; do
  (cd "$work/rate" && "$telmony" nordnet "$month" --rate-as=campus --rate-as=alpnet --format=json) \
    >"$work/rated.json" || fail "rated run of $month failed"
  for section in campus alpnet; do
    (cd "$work/copies" && "$telmony" "$section" "$month" --format=json) >"$work/$section.json" ||
      fail "normal run of $section $month failed"
    rated=$(jq -c --arg s "$section" '.months[0].hosts[0].rated_as[] | select(.host == $s)
                                      | [.currency, .seconds, .units, .cost]' "$work/rated.json")
    normal=$(jq -c '.months[0].hosts[0] | [.currency, .total.seconds, .total.units, .total.cost]' "$work/$section.json")
    [[ -n "$rated" && "$rated" == "$normal" ]] || fail "$month: nordnet rated as $section gives $rated, its report $normal"
  done
done
currencies=$(jq -c '[.months[0].hosts[0].rated_as[].currency] | unique' "$work/rated.json")
[[ "$currencies" == '["CHF","DM"]' ]] || fail "the rated tariffs should have two currencies, have $currencies"

# --to: a range across a year's end on the example logs and logs of the e2e case.
mkdir -p "$work/range"
cp "$source_dir/examples/telmony.cfg" "$source_dir"/tests/e2e/range_across_year_end/cwd/*.log "$work/range/"
# Also with single connections and a bill, whose months the range charges from one reading.
printf 'Datum;Uhrzeit;Dauer;Einheiten;Betrag\n31.12.1998;23:30:00;60:00;30;3,60\n' >"$work/range/bill.csv"
for views in "" "--connections" "--connections --rate-as=campus" "--bill=bill.csv"; do
  # shellcheck disable=SC2086  # the views are words
  (cd "$work/range" && "$telmony" '*' 11.98 --to=2.99 --format=json $views) >"$work/range.json" ||
    fail "range run $views failed"
  index=0
  for month in 11.98 12.98 1.99 2.99; do
    # shellcheck disable=SC2086
    (cd "$work/range" && "$telmony" '*' "$month" --format=json $views) >"$work/month.json" ||
      fail "run of $month $views failed"
    in_range=$(jq -c ".months[$index]" "$work/range.json")
    alone=$(jq -c '.months[0]' "$work/month.json")
    [[ "$in_range" == "$alone" ]] || fail "month $month of the range $views differs from its own run"
    index=$((index + 1))
  done
done
(cd "$work/range" && "$telmony" '*' 11.98 --to=2.99 --format=json) >"$work/range.json" || fail "range run failed"
count=$(jq '.months | length' "$work/range.json")
[[ "$count" == 4 ]] || fail "the range should hold 4 months, holds $count"
sums=$(jq -c '[.months[].totals[]] | group_by(.currency) | map({currency: .[0].currency,
              amount: (map(.amount) | add * 100 | round)}) | sort_by(.currency)' "$work/range.json")
totals=$(jq -c '.totals | map({currency, amount: (.amount * 100 | round)}) | sort_by(.currency)' "$work/range.json")
[[ "$sums" == "$totals" ]] || fail "the range's totals $totals are not the sums of its months $sums"

exit "$failed"
