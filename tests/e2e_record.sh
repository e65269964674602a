#!/usr/bin/env bash
# Records the current output of the built binary as the expected output of the named cases.
# Read every recorded file before committing it: a recording is only as right as the program.
#   tests/e2e_record.sh build/telmony tests/e2e/<case> [...]
set -euo pipefail
binary=$1; shift
for case_dir in "$@"; do
  bash "$(dirname "$0")/e2e_run.sh" --record "$binary" "$case_dir"
done
