#!/usr/bin/env bash
# A real browser renders the HTML report of the example data: with the days of a month, with a
# range of months, and with every view at once; each page logs nothing to the browser's console
# (no script error, no refused fetch) and its screenshot is not blank.
#   html_browser.sh TELMONY
set -uo pipefail
script=$(dirname "$0")/../scripts/html_screenshot.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# name | telmony's arguments
while IFS='|' read -r name arguments; do
  read -ra words <<<"$arguments"
  if ! bash "$script" "$1" "$work/$name.png" "${words[@]}"; then
    echo "$name ($arguments): the browser check failed"
    failed=1
  fi
done <<'CASES'
daily|* 4.98 --daily
range|* 2.98 --to=5.98
every-view|* 4.98 --connections --daily --rate-as=campus
CASES
exit $failed
