#!/usr/bin/env bash
# A person at a terminal (script(1) gives the run a pseudo-terminal) gets a note after the classic
# errors of a log or configuration not found and of a month that is no month; a captured error
# stream gets the classic text alone.
set -euo pipefail
binary=$(realpath "$1")
if ! command -v script >/dev/null; then
  echo "skipped: script(1) of util-linux is not installed"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/p/c" "$work/empty/c"
cd "$work/p/c"
printf '[home]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n' >telmony.cfg

failed=0
# The directory, the arguments, the classic error, the note that follows it at a terminal.
cases=(
  "$work/p/c|home 4.2001|Error: Host logfile <..\\home.log> or <home.log> not found.|Note: telmony looked for home.log in $work/p (the parent directory), then $work/p/c (the current one): a host's log is named after its section in lower case, and --log-dir=DIR reads the logs of another directory"
  "$work/p/c|home 2001-04|Error: Invalid parameter: <2001-04>|Note: telmony wants the month as MONTH or MONTH.YEAR, such as 4 or 4.2001 (4.98 is April 1998); 2001-04 is written 4.2001"
  "$work/empty/c|home 4.2001|Error: Configuration file <..\\telmony.cfg> or <telmony.cfg> not found.|Note: telmony looked for telmony.cfg in $work/empty (the parent directory), then $work/empty/c (the current one): --config=FILE reads another configuration"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r dir arguments error note <<<"$entry"
  cd "$dir"
  # shellcheck disable=SC2086
  at_terminal=$(script -qec "$(printf '%q ' "$binary" $arguments)" /dev/null | tr -d '\r' || true)
  # shellcheck disable=SC2086
  captured=$("$binary" $arguments 2>&1 || true)
  if [[ "$at_terminal" != *"$error"*"$note"* ]]; then
    echo "$arguments in $dir: at a terminal, the note is missing: $note"
    echo "$at_terminal"
    failed=1
  fi
  if [[ "$captured" != *"$error"* || "$captured" == *"Note: telmony"* ]]; then
    echo "$arguments in $dir: captured, the classic error must stand alone"
    echo "$captured"
    failed=1
  fi
done
exit "$failed"
