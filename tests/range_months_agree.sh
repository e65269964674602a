#!/usr/bin/env bash
# Every month of a range equals a run of that month alone, whatever the views: a range reads each
# log once for all its months, and must give each month what its own run gives. Across a year's
# end, with billing periods, other tariffs, days, single connections, a bill and rotations, on logs
# with connections across midnight, across the year's end, of many days, with clock fields that carry
# into another day and over clock changes (--time-zone, and the system's zone), and of pppd's
# messages in the system log. Read back from the JSON documents, and the text and CSV of single
# connections.
#   range_months_agree.sh <telmony> <source dir>
set -uo pipefail
telmony=$(realpath "$1")
source_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

cp "$source_dir/examples/telmony.cfg" "$source_dir"/tests/e2e/range_across_year_end/cwd/*.log "$work/"
cat >>"$work/nordnet.log" <<'LOG'
nordnet  DATE 31.12.1998 START 23:30:00 END 00:30:00 DURATION 60 min, 0 sec
nordnet  DATE 20.12.1998 START 10:00:00 END 10:00:00 DURATION 30240 min, 0 sec
nordnet  DATE 14.01.1999 START 25:10:00 END 25:20:00 DURATION 10 min, 0 sec
nordnet  DATE 32.01.1999 START 08:00:00 END 08:05:00 DURATION 5 min, 0 sec
nordnet  DATE 15.02.1999 START 23:55:00 END 00:05:00 DURATION 10 min, 0 sec
LOG
# A rotation, read with --rotated and named in a note otherwise.
printf 'campus  DATE 10.12.1998 START 11:00:00 END 11:20:00 DURATION 20 min, 0 sec\n' >"$work/campus.log.1"

# A log over the clock changes of 1998, read with --time-zone; and one over October's change with a
# night level and a day level, whose parts on either clock cost apart.
mkdir -p "$work/zone" "$work/levels"
cp "$source_dir"/tests/e2e/time_zone_clock_changes_report/cwd/* "$work/zone/"
cp "$source_dir"/tests/e2e/time_zone_clock_change_levels/cwd/* "$work/levels/"

# compare FIRST LAST MONTHS... -- OPTIONS...: each month of the range FIRST to LAST against its own
# run, in $dir.
dir=$work
compare() {
  local first=$1 last=$2 index=0 month
  shift 2
  local months=()
  while [[ $1 != -- ]]; do months+=("$1"); shift; done
  shift
  (cd "$dir" && "$telmony" '*' "$first" --to="$last" --format=json "$@" 2>/dev/null) >"$work/range.json" ||
    fail "$* $first to $last: the range failed"
  local count
  count=$(jq '.months | length' "$work/range.json")
  [[ $count == "${#months[@]}" ]] || fail "$* $first to $last: ${#months[@]} months expected, $count in the range"
  for month in "${months[@]}"; do
    (cd "$dir" && "$telmony" '*' "$month" --format=json "$@" 2>/dev/null) >"$work/month.json"
    # The notes name the command of the run (with --to) and of its first month: the figures count.
    [[ "$(jq -c ".months[$index] | del(.hosts[].notes)" "$work/range.json")" == \
      "$(jq -c '.months[0] | del(.hosts[].notes)' "$work/month.json")" ]] ||
      fail "$*: month $month of the range differs from its own run"
    index=$((index + 1))
  done
}

# compare_text FIRST LAST MONTHS... -- OPTIONS...: as compare, the text report (every view of it) and the
# rows of CSV with single connections, month by month: a range holds the connections of its later
# months until each is reported, and must print each month's lines as its own run prints them.
compare_text() {
  local first=$1 last=$2 month
  shift 2
  local months=()
  while [[ $1 != -- ]]; do months+=("$1"); shift; done
  shift
  (cd "$dir" && "$telmony" '*' "$first" --to="$last" "$@" 2>/dev/null) >"$work/range.txt" ||
    fail "$* $first to $last: the text range failed"
  # CSV holds one table: the connections alone.
  local csv=1
  [[ " $* " == *" --daily "* || " $* " == *" --rate-as="* || " $* " == *" --bill="* ]] && csv=0
  if ((csv)); then
    (cd "$dir" && "$telmony" '*' "$first" --to="$last" --format=csv --connections "$@" 2>/dev/null) >"$work/range.csv" ||
      fail "$* $first to $last: the CSV range failed"
  fi
  for month in "${months[@]}"; do
    (cd "$dir" && "$telmony" '*' "$month" "$@" 2>/dev/null) >"$work/month.txt"
    # The month's blocks (one a host): from its first "Month:" line to another month's or the summary.
    local title
    title=$(grep -m1 '^Month: ' "$work/month.txt")
    [[ "$(awk -v title="$title" '/^Summary: / { shown = 0 } /^Month: / { shown = ($0 == title) } shown' \
      "$work/range.txt")" == "$(sed -n '/^Month: /,$p' "$work/month.txt")" ]] ||
      fail "$*: month $month of the text range differs from its own run"
    ((csv)) || continue
    (cd "$dir" && "$telmony" '*' "$month" --format=csv --connections "$@" 2>/dev/null) >"$work/month.csv"
    # The month's rows, in the month's columns: a range into a later version of a tariff names the
    # version of each connection in a column of its own.
    local number=${month%.*} year=$((1900 + ${month#*.})) columns
    ((year < 1990)) && year=$((year + 100))
    columns=$(head -1 "$work/month.csv" | awk -F, '{ print NF }')
    [[ "$(tr -d '\r' <"$work/range.csv" | awk -F, -v m="$number" -v y="$year" '$1 == m && $2 == y' |
      cut -d, -f"1-$columns")" == "$(tail -n +2 "$work/month.csv" | tr -d '\r')" ]] || fail "$*: month $month of the CSV range differs from its own run"
  done
}

# A bill of some of nordnet's calls, one of them not billed as the log has it.
cat >"$work/bill.csv" <<'BILL'
Datum;Uhrzeit;Dauer;Einheiten;Betrag
31.12.1998;23:30:00;60:00;30;3,60
20.12.1998;10:00:00;5:00;3;0,36
BILL

for views in "" "--daily" "--rate-as=campus --rate-as=alpnet" "--connections" "--rotated" \
  "--rotated --connections --daily" "--connections --rate-as=campus --daily" "--bill=bill.csv" \
  "--bill=bill.csv --connections --rotated"; do
  # shellcheck disable=SC2086  # the views are words
  compare 11.98 3.99 11.98 12.98 1.99 2.99 3.99 -- $views
  # shellcheck disable=SC2086
  compare 11.98 2.99 11.98 12.98 1.99 2.99 -- --billing-day=15 $views
done
for views in "--connections" "--connections --daily --rate-as=campus" "--rotated --connections" \
  "--bill=bill.csv --connections"; do
  # shellcheck disable=SC2086
  compare_text 11.98 3.99 11.98 12.98 1.99 2.99 3.99 -- $views
  # shellcheck disable=SC2086
  compare_text 11.98 2.99 11.98 12.98 1.99 2.99 -- --billing-day=15 $views
done

# Its files named outright: the parent holds the examples' configuration and logs.
dir=$work/zone
own=(--config=telmony.cfg --log-dir=.)
compare 2.98 4.98 2.98 3.98 4.98 -- "${own[@]}" --time-zone=Europe/Berlin --daily
compare 2.98 4.98 2.98 3.98 4.98 -- "${own[@]}" --time-zone=Europe/Berlin --connections
compare_text 2.98 4.98 2.98 3.98 4.98 -- "${own[@]}" --time-zone=Europe/Berlin --connections
compare 2.98 3.98 2.98 3.98 -- "${own[@]}" --time-zone=Europe/Berlin --billing-day=25
# The system's own zone, with no option: a range whose first month has no clock change reads the
# changes of its other months.
TZ=Europe/Berlin compare 2.98 4.98 2.98 3.98 4.98 -- "${own[@]}"
TZ=Europe/Berlin compare 9.98 11.98 9.98 10.98 11.98 -- "${own[@]}"
TZ=Europe/Berlin compare_text 9.98 11.98 9.98 10.98 11.98 -- "${own[@]}" --connections
dir=$work/levels
compare 9.98 11.98 9.98 10.98 11.98 -- "${own[@]}" --time-zone=Europe/Berlin --connections
compare_text 9.98 11.98 9.98 10.98 11.98 -- "${own[@]}" --time-zone=Europe/Berlin --connections

# pppd's messages in the system log: a range over a price change in April, and one over October's
# clock change with a connection that runs over it (the stamps' year from the file's time).
# Every host of the configuration reads the one log.
for case in syslog_range_over_versions:1998-05-30 syslog_clock_change_and_long_connection:2001-10-31; do
  mkdir -p "$work/${case%:*}"
  cp "$source_dir/tests/e2e/${case%:*}/parent/"* "$work/${case%:*}/"
  for host in nordnet campus alpnet; do
    cp "$source_dir/tests/e2e/${case%:*}/parent/nordnet.log" "$work/${case%:*}/$host.log"
    touch -d "${case#*:} 12:00:00 UTC" "$work/${case%:*}/$host.log"
  done
done
dir=$work/syslog_range_over_versions
for views in "" "--connections" "--connections --daily --rate-as=campus"; do
  # shellcheck disable=SC2086
  compare 3.98 5.98 3.98 4.98 5.98 -- "${own[@]}" --log-format=syslog $views
done
compare_text 3.98 5.98 3.98 4.98 5.98 -- "${own[@]}" --log-format=syslog --connections
dir=$work/syslog_clock_change_and_long_connection
compare 9.01 11.01 9.01 10.01 11.01 -- "${own[@]}" --log-format=syslog --time-zone=Europe/Berlin --connections
compare_text 9.01 11.01 9.01 10.01 11.01 -- "${own[@]}" --log-format=syslog --time-zone=Europe/Berlin --connections

exit "$failed"
