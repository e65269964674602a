#!/usr/bin/env bash
# The manual page must format without a single warning: any message of groff fails the test.
#   docs_manual_lint.sh <groff> <page>
set -uo pipefail
groff=$1
page=$2

if ! command -v "$groff" >/dev/null; then
  echo "groff not found (package groff-base)"; exit 1
fi
warnings=$("$groff" -ww -man -z "$page" 2>&1 >/dev/null)
status=$?
if ((status != 0)) || [[ -n "$warnings" ]]; then
  echo "groff exit status $status on $page:"
  echo "$warnings"
  exit 1
fi
