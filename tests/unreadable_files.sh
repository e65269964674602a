#!/usr/bin/env bash
# Files that exist but cannot be read (mode 000), as a user who is not root meets them (root reads
# them all): the lookup passes over such a file, reads the next place and says so in a note; a file
# named outright is refused with the reason. Run as that user itself, or as root through nobody.
#   unreadable_files.sh <telmony>
set -euo pipefail
binary=$(realpath "$1")

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$binary" "$work/telmony"
chmod 755 "$work/telmony"
mkdir -p "$work/parent/cwd"
cd "$work/parent/cwd"

as_user=()
if (($(id -u) == 0)); then
  for runner in "setpriv --reuid=nobody --regid=nogroup --clear-groups" "runuser -u nobody --"; do
    # shellcheck disable=SC2086
    if $runner true 2>/dev/null && $runner test -x "$work/telmony"; then read -ra as_user <<<"$runner"; break; fi
  done
  if ((${#as_user[@]} == 0)); then
    echo "skipped: running as root, and neither setpriv nor runuser runs a command as nobody here"
    exit 77
  fi
fi

config=$'[home]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n[away]\nu 0.12 DM\nt a 60 Minute\nd 01234567 a\n'
log='DATE 14.04.1998 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec'
printf '%s' "$config" >telmony.cfg
printf '%s' "$config" >../telmony.cfg
echo "$log" >home.log
echo "$log" >../home.log
echo "$log" >../away.log
printf '%s' "$config" >locked.cfg
mkdir logs
chmod 000 ../telmony.cfg ../home.log ../away.log locked.cfg logs
if "${as_user[@]}" test -r ../home.log; then
  echo "skipped: this user reads files of mode 000"
  exit 77
fi

failed=0
# Runs telmony as the plain user; compares the error stream and the status, and the lines of
# standard output that `keep` selects.
expect() {  # label, expected status, expected error stream, pattern of stdout lines, expected lines, args...
  local label=$1 status=$2 stderr=$3 keep=$4 stdout=$5
  shift 5
  local actual_status=0 actual_err actual_out
  actual_out=$("${as_user[@]}" "$work/telmony" "$@" 2>"$work/err") || actual_status=$?
  actual_err=$(<"$work/err")
  actual_out=$(grep -E "$keep" <<<"$actual_out" || true)
  if [[ $actual_status != "$status" || $actual_err != "$stderr" || $actual_out != "$stdout" ]]; then
    echo "--- $label: status $actual_status (expected $status)"
    diff <(printf '%s\n' "$stderr" "$stdout") <(printf '%s\n' "$actual_err" "$actual_out") || true
    failed=1
  fi
}

expect "an unreadable log and configuration in ../" 1 "
Note: ../telmony.cfg is passed over, as it cannot be read (Permission denied): telmony.cfg is read in its place

Note: ../home.log is passed over, as it cannot be read (Permission denied): home.log is read in its place

Error: Host logfile <..\\away.log> or <away.log> not found.

Error: log file away.LOG not found

Note: ../away.log is passed over, as it cannot be read (Permission denied): no other file is read" \
  '^(Host definition|Total +[0-9])' "Host definition: home
Total                 0h 10m  0s                 10         1.20" \
  '*' 4.98
expect "--config of a file that cannot be read" 1 "
Error: Configuration file <locked.cfg> cannot be read: Permission denied" '^Host' "" --config=locked.cfg home 4.98
expect "--tariffs of a file that cannot be read" 1 "
Error: Tariffs file <locked.cfg> cannot be read: Permission denied" '^Host' "" --rate-as=x --tariffs=locked.cfg home 4.98
expect "--log-dir of a folder that cannot be read" 1 "
Error: Log directory <logs> cannot be read: Permission denied" '^Host' "" --log-dir=logs home 4.98
exit $failed
