#!/usr/bin/env bash
# Debian's rsyslogd, with a configuration and a socket of its own and its clock set for each message
# with Debian's libfaketime (in Central Europe), is sent pppd's messages (as pppd's manual and the
# strings of /usr/sbin/pppd give them) and chat's with logger. It writes pppd's messages in both of
# its templates, each into a file that Debian's logrotate rotates at the New Year while a
# connection is open, and every message into a general messages file. Over a clock change in each
# direction, a New Year and two years, each file's report (with --rotated where rotated) charges
# each connection the real time that passed, each hour at its level, and --check finds nothing.
#   rsyslog_stamps.sh <telmony>
set -euo pipefail
binary=$(realpath "$1")

source "$(dirname "$0")/support/faketime.sh"
for program in rsyslogd logger logrotate; do
  if ! PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null; then missing=$program; fi
done
if [[ -n ${missing:-} || -z $faketime_mt_lib || ! -f /usr/share/zoneinfo/Europe/Berlin ]]; then
  echo "rsyslog, logrotate, libfaketime or tzdata is not installed (scripts/install_deps.sh test installs them): not tried"
  exit 77
fi
export PATH=$PATH:/usr/sbin:/sbin
faketime_share "$faketime_mt_lib" || exit 1
work=$(mktemp -d)
daemon=
stop() {
  if [[ -n $daemon ]]; then kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
mkdir -p "$work/spool" "$work/traditional" "$work/rfc3339" "$work/messages"
cat >"$work/rsyslog.conf" <<EOF
global(workDirectory="$work/spool")
module(load="imuxsock" SysSock.Use="off")
# The time a message is received at, on the daemon's clock.
input(type="imuxsock" Socket="$work/log" CreatePath="on" UseSysTimeStamp="off")
if \$programname == 'pppd' then {
  action(type="omfile" file="$work/traditional/provider.log" template="RSYSLOG_TraditionalFileFormat")
  action(type="omfile" file="$work/rfc3339/provider.log" template="RSYSLOG_FileFormat")
}
action(type="omfile" file="$work/messages/provider.log" template="RSYSLOG_TraditionalFileFormat")
EOF
cat >"$work/telmony.cfg" <<'EOF'
[provider]
u 0.12 DM
t a 60 Day
t n 60 Night
d 0123456 a 2 n 3 a
EOF
echo 0 >"$work/clock"
# rsyslogd's clock is that file's alone, also where the whole test runs under a fake clock of its own.
env -u FAKETIME TZ=Europe/Berlin LD_PRELOAD="$faketime_mt_lib" FAKETIME_TIMESTAMP_FILE="$work/clock" FAKETIME_NO_CACHE=1 \
  FAKETIME_FMT=%s rsyslogd -n -f "$work/rsyslog.conf" -i "$work/rsyslogd.pid" >"$work/rsyslogd.out" 2>&1 &
daemon=$!
for _ in $(seq 100); do [[ -S $work/log ]] && break; sleep 0.05; done
[[ -S $work/log ]] || { echo "FAIL: rsyslogd made no socket:"; cat "$work/rsyslogd.out"; exit 1; }

sent=0
# One message of TAG[PID] at INSTANT (seconds since 1970), once rsyslogd has written the one before.
say() {
  local instant=$1 tag=$2 pid=$3 message=$4
  echo "$instant" >"$work/clock"
  logger -u "$work/log" -t "$tag" --id="$pid" -- "$message"
  sent=$((sent + 1))
  for _ in $(seq 200); do
    [[ -f $work/messages/provider.log && $(wc -l <"$work/messages/provider.log") -ge $sent ]] && return
    sleep 0.02
  done
  echo "FAIL: rsyslogd did not write message $sent"
  cat "$work/rsyslogd.out"
  exit 1
}
utc() { date -u -d "$1" +%s; }
# A connection of pppd's process PID from START to END (instants): pppd's messages, and chat's.
connection() {
  local pid=$1 start=$2 end=$3 tenths
  tenths=$((((end - start) + 3) / 6))
  say $((start - 30)) pppd "$pid" "pppd 2.4.9 started by root, uid 0"
  say $((start - 20)) chat $((pid + 1)) "send (ATDT0191011^M)"
  say $((start - 2)) chat $((pid + 1)) "CONNECT 57600"
  say "$start" pppd "$pid" "Serial connection established."
  say $((start + 1)) pppd "$pid" "Using interface ppp0"
  say $((start + 1)) pppd "$pid" "Connect: ppp0 <--> /dev/ttyS0"
  say $((start + 3)) pppd "$pid" "local  IP address 10.0.0.2"
  say $((end - 1)) pppd "$pid" "Connect time $((tenths / 10)).$((tenths % 10)) minutes."
  say $((end - 1)) pppd "$pid" "Sent 1200 bytes, received 34000 bytes."
  say "$end" pppd "$pid" "Connection terminated."
  say $((end + 1)) pppd "$pid" "Exit."
}

# The night the clock went back at 03:00: 02:50 summer time to 02:10 winter time.
connection 1001 "$(utc '2001-10-28 00:50:00')" "$(utc '2001-10-28 01:10:00')"
# 23:50 to 00:30 over the New Year, the files rotated at midnight while it runs.
start=$(utc '2001-12-31 22:50:00')
say $((start - 30)) pppd 1101 "pppd 2.4.9 started by root, uid 0"
say "$start" pppd 1101 "Serial connection established."
cat >"$work/logrotate.conf" <<EOF
$work/traditional/provider.log $work/rfc3339/provider.log {
	yearly
	rotate 5
	create
	missingok
	postrotate
		kill -HUP $daemon
	endscript
}
EOF
env TZ=Europe/Berlin LD_PRELOAD="$faketime_lib" FAKETIME_FMT=%s FAKETIME="$(utc '2001-01-01 00:00:10')" \
  logrotate -s "$work/logrotate.state" "$work/logrotate.conf"
env TZ=Europe/Berlin LD_PRELOAD="$faketime_lib" FAKETIME_FMT=%s FAKETIME="$(utc '2001-12-31 23:00:10')" \
  logrotate -s "$work/logrotate.state" "$work/logrotate.conf"
[[ -f $work/traditional/provider.log.1 && -f $work/rfc3339/provider.log.1 ]] ||
  { echo "FAIL: logrotate rotated nothing at the New Year"; ls -R "$work"; exit 1; }
sleep 0.3  # rsyslogd reopens its files on the HUP of the rotation
say "$(utc '2001-12-31 23:29:59')" pppd 1101 "Connect time 40.0 minutes."
say "$(utc '2001-12-31 23:30:00')" pppd 1101 "Connection terminated."
# Forward at 02:00: 01:50 winter time to 03:10 summer time.
connection 1201 "$(utc '2002-03-31 00:50:00')" "$(utc '2002-03-31 01:10:00')"
connection 1301 "$(utc '2002-06-30 10:00:00')" "$(utc '2002-06-30 10:01:01')"
# The next year's autumn, 02:30 summer time to 02:45 winter time: the hour twice.
connection 1401 "$(utc '2002-10-27 00:30:00')" "$(utc '2002-10-27 01:45:00')"
last=$(utc '2002-10-27 01:45:01')
# Each file as the machine's clock would have left it: last written at its last message.
for file in "$work"/*/provider.log; do touch -d "@$last" "$file"; done

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The report as cron makes it on this machine: no option, the system's zone.
report() { (cd "$work" && env -i PATH=/usr/bin:/bin TZ=Europe/Berlin "$binary" --log-format=syslog --config="$work/telmony.cfg" "$@" 2>&1); }
for layout in traditional rfc3339 messages; do
  options=(--log-dir="$work/$layout")
  [[ $layout == messages ]] || options+=(--rotated)
  expect() {  # what the report of a month must hold, then the month
    local got
    got=$(report "${options[@]}" provider "$2")
    [[ "$got" == *"$1"* && "$got" != *Note* ]] || fail "$layout $2: no '$1' (or a note) in:"$'\n'"$got"
  }
  expect "Night                 0h 20m  0s      60.00      20         2.40" 10.2001
  expect "Total                 0h 20m  0s                 20         2.40" 10.2001
  expect "Total                 0h 40m  0s                 40         4.80" 12.2001
  expect "Day                   0h 20m  0s      60.00      20         2.40" 3.2002
  expect "Total                 0h 20m  0s                 20         2.40" 3.2002
  expect "Total                 0h  1m  1s                  2         0.24" 6.2002
  expect "Night                 1h 15m  0s      60.00      75         9.00" 10.2002
  expect "Total                 1h 15m  0s                 75         9.00" 10.2002
  # The check finds nothing: pppd's own Connect time agrees with the stamps.
  for month in 10.2001 12.2001 3.2002 10.2002; do
    got=$(report "${options[@]}" --check provider "$month")
    [[ "$got" != *": provider: "* ]] || fail "$layout $month: the check finds:"$'\n'"$got"
  done
done
exit "$failed"
