#!/usr/bin/env bash
# Debian's /etc/ppp/ip-down, run as pppd runs it after each connection: pppd's environment alone and
# its six arguments, the package's hook the only script of /etc/ppp/ip-down.d, on a machine whose
# zone is Central Europe (/etc/localtime) and whose clock stands at the connection's end (Debian's
# libfaketime). There is no ppp device here, so no pppd: the rest is the system's own, in a mount
# namespace of the test (/etc/ppp/ip-down.d, /etc/localtime and /usr/local/bin are the test's there
# alone, /etc an overlay). Over two providers, months, a New Year and the clock going back and forward, the report
# of the hook's logs with no option charges each connection its CONNECT_TIME, the night's hours at
# their levels; a CONNECT_TIME of years is refused and told to the system log under the tag.
#   ppp_ip_down.sh <telmony> <hook>
set -euo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/support/faketime.sh"
skip_if_sanitized "$binary"
hook=$(realpath "$2")

zone=/usr/share/zoneinfo/Europe/Berlin
if [[ ! -x /etc/ppp/ip-down || ! -d /etc/ppp/ip-down.d || -z $faketime_lib || ! -f $zone || ! -f /usr/share/zoneinfo/UTC ]]; then
  echo "Debian's ppp, libfaketime or tzdata is not installed (scripts/install_deps.sh test installs them): not tried"
  exit 77
fi
if [[ -z ${TELMONY_IN_NAMESPACE:-} ]]; then
  if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null || [[ ! -d /usr/local/bin ]]; then
    echo "no mount namespace of its own here (it takes root): /etc/ppp/ip-down is not tried"
    exit 77
  fi
  exec unshare -m env TELMONY_IN_NAMESPACE=1 bash "$0" "$@"
fi

faketime_share || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ip-down.d" "$work/bin" "$work/logs"
cp "$hook" "$work/ip-down.d/telmony"
chmod 755 "$work/ip-down.d/telmony"
ln -s "$binary" "$work/bin/telmony"
# The system log: what the hook tells it, kept.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>%q\n' "$work/said" >"$work/bin/logger"
chmod 755 "$work/bin/logger"
printf 'TELMONY_LOG_DIR=%s\n' "$work/logs" >"$work/default"
# /etc as it is, but for the zone and ip-down.d: an overlay of the test's own over it.
mkdir -p "$work/etc" "$work/etc-work"
if ! mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc,workdir=$work/etc-work" /etc 2>/dev/null; then
  echo "no overlay of /etc here: /etc/ppp/ip-down is not tried"
  exit 77
fi
ln -sfn "$zone" /etc/localtime
rm -rf /etc/ppp/ip-down.d/*
cp "$work/ip-down.d/telmony" /etc/ppp/ip-down.d/telmony
mount --bind "$work/bin" /usr/local/bin
cat >"$work/telmony.cfg" <<'EOF'
[surfnet]
u 0.12 DM
t a 60 Day
t n 60 Night
d 0123456 a 2 n 3 a
[alpnet]
u 0.10 DM
t a 90 Any
d 0123456 a
EOF

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# pppd's run of ip-down for a connection of SECONDS to CALL that ends at INSTANT (seconds since 1970).
ip_down() {
  local call=$1 instant=$2 seconds=$3
  env -i LD_PRELOAD="$faketime_lib" FAKETIME_SHARED="$FAKETIME_SHARED" FAKETIME_FMT=%s FAKETIME="@$instant" TELMONY_DEFAULTS="$work/default" \
    DEVICE=/dev/ttyS0 IFNAME=ppp0 IPLOCAL=10.0.0.2 IPREMOTE=10.0.0.1 PEERNAME=user SPEED=57600 ORIG_UID=0 \
    PPPLOGNAME=root CONNECT_TIME="$seconds" BYTES_SENT=1200 BYTES_RCVD=34000 LINKNAME= CALL_FILE="$call" \
    DNS1=10.0.0.53 PPPD_PID=4711 /etc/ppp/ip-down ppp0 /dev/ttyS0 57600 10.0.0.2 10.0.0.1 "" ||
    fail "ip-down ended with status $?"
}
utc() { date -u -d "$1" +%s; }

# The night the clock went back at 03:00 (28.10.2001), and forward at 02:00 (31.03.2002).
ip_down surfnet "$(utc '2001-10-28 01:10:00')" 1200  # 02:50 summer time to 02:10 winter time
ip_down surfnet "$(utc '2001-10-28 01:45:00')" 4500  # 02:30 to 02:45, the hour twice
ip_down alpnet "$(utc '2001-11-15 10:10:00')" 600
ip_down alpnet "$(utc '2001-12-31 23:30:00')" 2400  # 23:50 to 00:30 over the New Year
ip_down surfnet "$(utc '2002-03-31 01:10:00')" 1200  # 01:50 winter time to 03:10 summer time
ip_down surfnet "$(utc '2002-06-30 12:00:00')" 61
ip_down surfnet "$(utc '2002-06-30 13:00:00')" 315360000  # ten years: refused

# The report as a cron job makes it: no option, no TZ, the system's zone.
report() {
  (cd "$work" && env -i PATH=/usr/bin:/bin "$binary" --config="$work/telmony.cfg" --log-dir="$work/logs" "$@" 2>&1)
}
expect() {  # what a report must hold, then its arguments
  local want=$1 got
  shift
  got=$(report "$@")
  [[ "$got" == *"$want"* && "$got" != *Note* ]] || fail "telmony $*: no '$want' (or a note) in:"$'\n'"$got"
}
expect "Night                 1h 35m  0s      60.00      95        11.40" surfnet 10.2001
expect "Total                 1h 35m  0s                 95        11.40" surfnet 10.2001
expect "Day                   0h 20m  0s      60.00      20         2.40" surfnet 3.2002
expect "Total                 0h 20m  0s                 20         2.40" surfnet 3.2002
# Charged in the month of its start, as a line of the log is.
expect "Total                 0h 40m  0s" alpnet 12.2001
expect "Total                 0h 10m  0s" alpnet 11.2001
expect "Total                 0h  1m  1s" surfnet 6.2002
# --time-zone=UTC reads the lines as written: 02:50 to 02:10 lasts 23 h 20 min, 02:30 to 02:45 15 min.
[[ $(report --time-zone=UTC surfnet 10.2001) == *"Total                23h 35m  0s"* ]] ||
  fail "--time-zone=UTC: the lines are not read as written"
# Each connection of the logs is charged its CONNECT_TIME.
charged=$(for host in surfnet alpnet; do
  report --format=csv --connections --to=6.2002 "$host" 10.2001 | awk -F, '$1 ~ /^"?[0-9]/ && NF > 9 { print $9 }'
done | paste -sd' ')
[[ "$charged" == "1200 4500 1200 61 600 2400" ]] || fail "charged seconds per connection: $charged"
grep -q "telmony.*surfnet.*315360000.*more than 3 days" "$work/said" 2>/dev/null ||
  fail "the refused length is not told to the system log: $(cat "$work/said" 2>/dev/null)"
[[ $(wc -l <"$work/logs/surfnet.log") -eq 4 ]] || fail "surfnet.log does not hold its four connections"
exit "$failed"
