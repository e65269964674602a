#!/usr/bin/env bash
# A real browser renders the HTML report of the example data: with the days of a month, with a
# range of months, and with every view at once; and of a small configuration with money terms,
# named holidays, offers to compare and a host without a log (tests/html_terms), and of a host with
# an itemised bill that disagrees (tests/html_bill). Each page logs
# nothing to the browser's console (no script error, no refused fetch) and its screenshot is not
# blank. With PICTURES=DIR the screenshots are kept there, to be looked at.
#   html_browser.sh TELMONY
set -uo pipefail
script=$(dirname "$0")/../scripts/html_screenshot.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pictures=${PICTURES:-$work}
failed=0
# name | data (a folder of the tests; the examples where empty) | telmony's arguments
while IFS='|' read -r name data arguments; do
  read -ra words <<<"$arguments"
  if ! DATA=${data:+$(dirname "$0")/$data} bash "$script" "$1" "$pictures/$name.png" "${words[@]}"; then
    echo "$name ($arguments): the browser check failed"
    failed=1
  fi
done <<'CASES'
daily||* 4.98 --daily
range||* 2.98 --to=5.98
every-view||* 4.98 --connections --daily --rate-as=campus
money-terms|html_terms|* 4.98 --daily --tariffs=offers.cfg --rate-as=flat --rate-as=percall
bill|html_bill|home 4.98 --bill=bill.csv
CASES
exit $failed
