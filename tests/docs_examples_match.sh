#!/usr/bin/env bash
# The worked example of the README and of the manual page must be the one that the end-to-end
# case docs_readme_example runs: its configuration, its log and the output recorded for it; the
# totals per currency they quote must be those of the example data (case docs_examples_april_1998).
# Each must appear as one unbroken block, so a changed report or an edited example shows up here.
#   docs_examples_match.sh <groff> <source dir>
set -uo pipefail
groff=$1
source_dir=$2
case_dir="$source_dir/tests/e2e/docs_readme_example"

readme=$(<"$source_dir/README.md")
# The manual as a reader sees it, with the indentation of the example blocks taken away.
manual=$("$groff" -man -Tascii -P-cbou "$source_dir/docs/telmony.1" 2>/dev/null | sed 's/^       //')
if [[ -z "$manual" ]]; then echo "the manual page did not format"; exit 1; fi

config=$(<"$case_dir/cwd/telmony.cfg")
log=$(<"$case_dir/cwd/home.log")
output=$(<"$case_dir/expected/stdout")
# The manual shows the report without the banner that opens every run.
report=$(sed -n '/^Month: /,$p' "$case_dir/expected/stdout")
totals=$(sed -n '/^Total amount all hosts$/,$p' "$source_dir/tests/e2e/docs_examples_april_1998/expected/stdout")

failed=0
expect_block() {  # <document name> <document text> <block name> <block text>
  if [[ -z "$4" ]]; then echo "$3 is empty"; failed=1; return; fi
  if [[ "$2" != *"$4"* ]]; then
    echo "$1 does not show the $3 as one block:"
    echo "$4"
    failed=1
  fi
}
expect_block README.md "$readme" configuration "$config"
expect_block README.md "$readme" "host log" "$log"
expect_block README.md "$readme" output "$output"
expect_block "the manual page" "$manual" configuration "$config"
expect_block "the manual page" "$manual" "host log" "$log"
expect_block "the manual page" "$manual" report "$report"
expect_block README.md "$readme" "totals of the example data" "$totals"
expect_block "the manual page" "$manual" "totals of the example data" "$totals"
# The offers compared for the whole line (--together) are those of the case together_two_offers_text.
together_case="$source_dir/tests/e2e/together_two_offers_text"
line_table=$(sed -n '/^Rated as one line/,/^\*\*\*/p' "$together_case/expected/stdout")
offers=$(<"$together_case/cwd/offers.cfg")
expect_block README.md "$readme" "table of --together" "$line_table"
expect_block README.md "$readme" "offers of --together" "$offers"
# In the manual they stand in the entry of the option, indented further.
manual_entries=$(sed 's/^ *//' <<<"$manual")
expect_block "the manual page" "$manual_entries" "table of --together" "$line_table"
expect_block "the manual page" "$manual_entries" "offers of --together" "$offers"
# The price change inside a range is that of the case versions_price_change_in_range.
versions_case="$source_dir/tests/e2e/versions_price_change_in_range"
expect_block README.md "$readme" "section with a later version" "$(<"$versions_case/cwd/telmony.cfg")"
expect_block README.md "$readme" "log over the price change" "$(<"$versions_case/cwd/home.log")"
expect_block README.md "$readme" "month of two versions" \
  "$(sed -n '/^Month: April 1999/,/^\*\*\*/p' "$versions_case/expected/stdout")"
expect_block README.md "$readme" "summary over the price change" \
  "$(sed -n '/^Summary: /,$p' "$versions_case/expected/stdout")"
# The bill that disagrees is that of the case bill_differs_text: the bill and its section of the report.
bill_case="$source_dir/tests/e2e/bill_differs_text"
bill_file=$(<"$bill_case/cwd/bill.csv")
bill_section=$(sed -n '/^Bill of /,$p' "$bill_case/expected/stdout")
expect_block README.md "$readme" "itemised bill" "$bill_file"
expect_block README.md "$readme" "bill against the log" "$bill_section"
expect_block "the manual page" "$manual" "itemised bill" "$bill_file"
expect_block "the manual page" "$manual" "bill against the log" "$bill_section"
exit $failed
