#!/usr/bin/env bash
# Debian's logrotate, run with the package's configuration month after month on a faked clock
# (Debian's libfaketime), rotates the hook's logs as it does on a machine: at midnight on the 1st,
# dated, the older rotations compressed. Connections are recorded with --record all along, one of
# them ending just after the rotation. For every month, the report read with --rotated prints what
# the report of one unrotated log of the same lines prints. Then the README's cron line, run in
# cron's environment on the 1st after the rotation, prints the bills of the month before.
#   logrotate_months.sh <telmony> <logrotate configuration> <README>
set -euo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/support/faketime.sh"
skip_if_sanitized "$binary"
shipped=$(realpath "$2")
readme=$(realpath "$3")

if ! command -v logrotate >/dev/null || [[ -z $faketime_lib ]]; then
  echo "logrotate or libfaketime is not installed (scripts/install_deps.sh test installs them): not tried"
  exit 77
fi
faketime_share || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/rotated" "$work/flat" "$work/bin" "$work/home"
ln -s "$binary" "$work/bin/telmony"
printf '[home]\nu 0.12 DM\nt a 90 Day\nt b 240 Night\nd 12345 b 8 a 18 b\nd 06 b\n' >"$work/home/telmony.cfg"
# The shipped configuration, for the folder of this test; the owner it names is root, so elsewhere
# the new log keeps the owner of the one who rotates.
sed "s|/var/log/telmony/|$work/rotated/|" "$shipped" >"$work/logrotate.conf"
if [[ $(id -u) -ne 0 ]]; then sed -i 's/^\(\s*create\) .*/\1/' "$work/logrotate.conf"; fi

# Runs a command with the clock at an instant of universal time (seconds since 1970), in cron's
# bare environment, in UTC.
at() {
  local instant=$1
  shift
  env -i PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME="$work/home" LD_PRELOAD="$faketime_lib" TZ=UTC \
    FAKETIME_SHARED="$FAKETIME_SHARED" FAKETIME="@$(date -u -d "@$instant" '+%Y-%m-%d %H:%M:%S')" FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
}
# A connection of SECONDS that ends at INSTANT, recorded in both folders.
record() {
  local instant=$1 seconds=$2 folder
  for folder in rotated flat; do
    at "$instant" telmony --record="$seconds" --log-dir="$work/$folder" home
  done
}
rotate() { at "$1" logrotate -s "$work/state" "$work/logrotate.conf"; }
first_of() { date -u -d "$1-01 00:00:00" +%s; }

failed=0
months=(2001-10 2001-11 2001-12 2002-01 2002-02 2002-03)
record "$(($(first_of 2001-10) + 3 * 86400 + 9 * 3600))" 600
rotate "$(($(first_of 2001-10) + 3 * 86400 + 9 * 3600 + 60))"  # logrotate's first look: no rotation yet
for month in "${months[@]}"; do
  start=$(first_of "$month")
  next=$(date -u -d "$month-01 +1 month" +%Y-%m)
  end=$(first_of "$next")
  record $((start + 9 * 86400 + 12 * 3600)) 1830
  record $((start + 19 * 86400 + 20 * 3600)) 95
  # Over midnight into the 1st: recorded after the rotation, into the new log, charged in this month.
  rotate $((end + 30))
  record $((end + 600)) 1800
done
# Every month's report, read from the log and its rotations, is that of the unrotated log.
for month in "${months[@]}"; do
  m=$(date -u -d "$month-01" +%m.%Y)
  want=$(cd "$work/home" && at "$(first_of "$month")" telmony --log-dir="$work/flat" --config="$work/home/telmony.cfg" home "$m" 2>&1)
  got=$(cd "$work/home" && at "$(first_of "$month")" telmony --rotated --log-dir="$work/rotated" --config="$work/home/telmony.cfg" home "$m" 2>&1)
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: $m read with --rotated differs from the unrotated log:"
    diff <(echo "$want") <(echo "$got") || true
    failed=1
  fi
  if [[ "$want" != *"Total                 1h  2m  5s"* || "$want" == *"Warning"* ]] && [[ $month != 2001-10 ]]; then
    echo "FAIL: $m: the unrotated log does not hold the month's three connections:"
    echo "$want"
    failed=1
  fi
done
# Dated rotations, the older compressed, last month's kept plain for the report of the 1st.
listing=$(cd "$work/rotated" && ls)
for name in home.log home.log-20020401 home.log-20020301.gz home.log-20011101.gz; do
  grep -qFx "$name" <<<"$listing" || { echo "FAIL: no rotation $name; the folder holds: $listing"; failed=1; }
done

# The README's cron line, for the folder of this test, on the 1st at 06:15 after the rotation.
line=$(grep -m 1 -E '^15 6 1 \* \* telmony ' "$readme" || true)
if [[ -z $line ]]; then
  echo "FAIL: the README has no cron line on the 1st at 06:15"
  exit 1
fi
command=$(sed -E 's/^([^ ]+ ){5}//; s/\\%/%/g' <<<"$line")
command=${command//\/var\/log\/telmony/$work/rotated}
got=$(cd "$work/home" && at "$(($(first_of 2002-04) + 6 * 3600 + 15 * 60))" sh -c "$command" 2>&1)
want=$(cd "$work/home" && at "$(first_of 2002-03)" telmony --log-dir="$work/flat" --config="$work/home/telmony.cfg" '*' 03.2002 2>&1)
if [[ "$got" != "$want" ]]; then
  echo "FAIL: the README's cron line ($command) prints another report than the month's:"
  diff <(echo "$want") <(echo "$got") || true
  failed=1
fi
exit "$failed"
