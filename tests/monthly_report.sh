#!/usr/bin/env bash
# The package's monthly report, as cron runs it on the 1st (/etc/cron.d/telmony, its environment):
# off and silent until /etc/default/telmony names the configuration; then every host of it for the
# month before, the logs read with their rotations, mailed to the addresses of the settings (each
# an argument of sendmail, never a header) or written out for cron's mail; a month may be given.
#   monthly_report.sh <telmony> <monthly-report> <cron.d file>
set -uo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/support/faketime.sh"
skip_if_sanitized "$binary"
script=$(realpath "$2")
cron=$(realpath "$3")

if [[ -z $faketime_lib ]]; then
  echo "libfaketime is not installed (scripts/install_deps.sh test installs it): not tried"
  exit 77
fi
faketime_share || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/logs"
ln -s "$binary" "$work/bin/telmony"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >%q\ncat >%q\n' "$work/sendmail.args" "$work/sendmail.in" >"$work/bin/sendmail"
chmod 755 "$work/bin/sendmail"
printf '[home]\nu 0.12 DM\nt a 60 Any\nd 0123456 a\n[work]\nu 0.10 EUR\nt a 60 Any\nd 0123456 a\n' >"$work/telmony.cfg"
printf 'DATE 30.04.2026 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec\n' >"$work/logs/home.log-20260501"
printf 'DATE 02.05.2026 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n' >"$work/logs/home.log"
printf 'DATE 12.04.2026 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec\n' >"$work/logs/work.log"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
settings() {  # the configuration of the report, then who gets it
  printf "TELMONY_LOG_DIR=%s\nTELMONY_REPORT_CONFIG=%s\nTELMONY_REPORT_MAILTO='%s'\n" "$work/logs" "$1" "$2" >"$work/default"
}
# The script on the 1st of May 2026 at 06:45, in cron's environment; its output in $work/out.
run() {
  rm -f "$work/sendmail.args" "$work/sendmail.in"
  env -i SHELL=/bin/sh PATH="$work/bin:/usr/bin:/bin" HOME="$work" LOGNAME=root TELMONY_DEFAULTS="$work/default" \
    LD_PRELOAD="$faketime_lib" FAKETIME_SHARED="$FAKETIME_SHARED" FAKETIME="@2026-05-01 06:45:00" TZ=UTC sh "$script" "$@" >"$work/out" 2>&1
}

settings "" root
run || fail "off: status $?"
[[ ! -s $work/out && ! -e $work/sendmail.args ]] || fail "off, it said or mailed something: $(cat "$work/out")"

settings "$work/telmony.cfg" ""
run || fail "to cron's mail: status $?"
for want in "Month: April 2026" "Host definition: home" "Host definition: work" "Total                 0h 10m  0s"; do
  grep -qF "$want" "$work/out" || fail "to cron's mail: no '$want' in: $(cat "$work/out")"
done
grep -q Note "$work/out" && fail "the report notes rotations it should read: $(cat "$work/out")"

settings "$work/telmony.cfg" "admin@example.org billing@example.org"
run 5.2026 || fail "mailed: status $?"
[[ $(cat "$work/sendmail.args" 2>/dev/null) == "-oi -- admin@example.org billing@example.org" ]] ||
  fail "sendmail is called with: $(cat "$work/sendmail.args" 2>/dev/null)"
grep -qFx "Subject: telmony: dial-up costs of 5.2026" "$work/sendmail.in" || fail "the mail has no subject"
grep -qF "Month: May 2026" "$work/sendmail.in" || fail "the mail lacks the month given"
[[ ! -s $work/out ]] || fail "mailed, it also wrote: $(cat "$work/out")"

# A header in the addresses stays an argument.
settings "$work/telmony.cfg" $'admin@example.org\nBcc: someone@example.org'
run
grep -q '^Bcc' "$work/sendmail.in" 2>/dev/null && fail "an address became a header of the mail"

# The cron job runs the script on the 1st.
grep -qE '^[0-9]+ [0-9]+ 1 \* \* root ' "$cron" || fail "the cron job does not run on the 1st as root"
exit "$failed"
