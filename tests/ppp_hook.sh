#!/usr/bin/env bash
# pppd's hook (/etc/ppp/ip-down.d/telmony) run as pppd runs it: an environment that holds only
# pppd's variables and the arguments of ip-down, the settings file of TELMONY_DEFAULTS, a logger
# on PATH that keeps what it is told. The line it records is read back by the report; every
# failure leaves status 0 and says why through the logger.
#   ppp_hook.sh <telmony> <hook> <examples>
set -uo pipefail
binary=$(realpath "$1")
hook=$(realpath "$2")
examples=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/logs"
ln -s "$binary" "$work/bin/telmony"
cat >"$work/bin/logger" <<EOF2
#!/bin/sh
printf '%s\n' "\$*" >>"$work/said"
EOF2
chmod +x "$work/bin/logger"
for tool in sh cat tr printf; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool" 2>/dev/null || true
done
settings() { printf '# settings\nTELMONY_LOG_DIR=%s\n' "$1" >"$work/default"; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs the hook with pppd's variables given as NAME=VALUE, then the six ip-down arguments.
hook() {
  local -a environment=()
  while [[ $# -gt 0 && $1 == *=* ]]; do environment+=("$1"); shift; done
  rm -f "$work/said"
  env -i PATH="$work/bin" TELMONY_DEFAULTS="$work/default" PPPLOGNAME=root IFNAME=ppp0 DEVICE=/dev/ttyS0 \
    BYTES_SENT=1000 BYTES_RCVD=2000 "${environment[@]}" sh "$hook" "$@" || fail "the hook ended with status $?"
}

# The charged seconds the report gives for the connections of HOST's log, in the log's month.
read_back() {
  local host=$1 date month
  date=$(sed -n '$s/^DATE \([0-9.]*\) .*/\1/p' "$work/logs/$host.log")
  month=${date#*.}
  (cd "$work" && "$binary" "$host" "$month" --format=csv --connections --config="$examples/telmony.cfg" \
    --log-dir="$work/logs" 2>/dev/null) | awk -F, 'NR > 1 { printf "%s ", $9 }'
}
ppp_args=(ppp0 /dev/ttyS0 38400 10.0.0.1 10.0.0.2)

# Off as installed: no line, nothing said.
settings ""
hook CALL_FILE=nordnet CONNECT_TIME=95 "${ppp_args[@]}" ""
[[ -z "$(ls "$work/logs")" ]] || fail "the hook records while TELMONY_LOG_DIR is empty"
[[ ! -e "$work/said" ]] || fail "the hook that is off says: $(cat "$work/said")"
rm -f "$work/default"
hook CALL_FILE=nordnet CONNECT_TIME=95 "${ppp_args[@]}" ""
[[ -z "$(ls "$work/logs")" ]] || fail "the hook records without its settings file"

# On: the call name first, then the link's name, then the ipparam.
settings "$work/logs"
hook CALL_FILE=Nordnet LINKNAME=link PPP_IPPARAM=param CONNECT_TIME=95 "${ppp_args[@]}" param
[[ "$(read_back nordnet)" == "95 " ]] || fail "the call name's log gives '$(read_back nordnet)'"
hook LINKNAME=campus CONNECT_TIME=3600 "${ppp_args[@]}" param
[[ "$(read_back campus)" == "3600 " ]] || fail "the link name's log gives '$(read_back campus)'"
hook CONNECT_TIME=0 "${ppp_args[@]}" alpnet
[[ "$(read_back alpnet)" == "0 " ]] || fail "the ipparam's log gives '$(read_back alpnet)'"
[[ ! -e "$work/said" ]] || fail "a recorded connection says: $(cat "$work/said")"
[[ "$(ls "$work/logs")" == $'alpnet.log\ncampus.log\nnordnet.log' ]] || fail "the logs made: $(ls "$work/logs")"

# Whatever goes wrong: status 0 (checked by hook), nothing written, the reason in the system log.
said_like() {  # pattern, what the case is
  grep -q "$1" "$work/said" 2>/dev/null || fail "$2: the system log is told '$(cat "$work/said" 2>/dev/null)'"
}
before=$(cat "$work"/logs/*.log | md5sum)
hook CALL_FILE=../etc/passwd CONNECT_TIME=5 "${ppp_args[@]}" ""
said_like "invalid host name '../etc/passwd'" "a call name with a '/'"
hook CONNECT_TIME=5 "${ppp_args[@]}" ""
said_like "pppd names no peer" "no name at all"
hook CALL_FILE=nordnet CONNECT_TIME=1.5 "${ppp_args[@]}" ""
said_like "no whole CONNECT_TIME" "a CONNECT_TIME that is no whole number"
hook CALL_FILE=nordnet "${ppp_args[@]}" ""
said_like "no whole CONNECT_TIME" "no CONNECT_TIME"
[[ "$(cat "$work"/logs/*.log | md5sum)" == "$before" ]] || fail "a refused connection changed a log"
settings "$work/missing"
hook CALL_FILE=nordnet CONNECT_TIME=5 "${ppp_args[@]}" ""
said_like "cannot record the connection in $work/missing/nordnet.log: No such file or directory" "a missing folder"
[[ $(wc -l <"$work/said") == 1 ]] || fail "a failure is told in more than one line of the system log"
settings "$work/logs"
rm "$work/bin/telmony"
hook CALL_FILE=nordnet CONNECT_TIME=5 "${ppp_args[@]}" ""
said_like "telmony is not installed" "no telmony"
printf 'TELMONY_LOG_DIR=$(\n' >"$work/default"
hook CALL_FILE=nordnet CONNECT_TIME=5 "${ppp_args[@]}" ""
said_like "cannot read" "a settings file that the shell cannot read"

((failed == 0)) && echo "the hook records as pppd runs it and never fails"
exit $failed
