#!/usr/bin/env bash
# What an admin's run does with files that other users or the system put in its way: each situation
# with the status it ends with, the message that names it, and nothing waited for or grown without
# end (every run is given 20 s; a run that hangs fails with the status of timeout, 124).
#   hostile_files.sh <telmony> <examples directory>
# Run as root, the links of another user are made as nobody's (setpriv); as a plain user, those
# cases are skipped with a message.
set -uo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work" || exit 1
cp "$examples"/telmony.cfg "$examples"/*.log .
"$binary" '*' 4.98 >expected.txt 2>/dev/null || { echo "FAIL: the plain report failed"; exit 1; }

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A configuration of remarks, a file of procfs where a log is looked for, a FIFO that nobody writes.
# The remarks go behind the first header: they are a section's.
awk '{ print } /^\[/ && !done { for (i = 0; i < 20000; ++i) print "; a remark, kept out of memory"; done = 1 }' \
  telmony.cfg >remarks.cfg
# More section lines than the limit: a few million short lines.
{ echo "[home]"; yes 'x' | head -n 2000000; } >huge.cfg
mkfifo nobody-writes.cfg
mkdir -p kmsg/cwd && cp telmony.cfg kmsg/cwd/ && ln -s /proc/kmsg kmsg/cwd/nordnet.log

# label | directory | expected status | a text the error stream holds ("" for none) | arguments
# (a case of status 0 reports the example data: its output is the plain report)
cases=(
  "device as configuration|.|1|Configuration file </dev/urandom> cannot be read: Is a device|--config=/dev/urandom * 4.98"
  "endless device as configuration|.|1|Configuration file </dev/zero> cannot be read: Is a device|--config=/dev/zero * 4.98"
  "endless device as tariffs|.|1|Tariffs file </dev/zero> cannot be read: Is a device|--tariffs=/dev/zero --rate-as=home * 4.98"
  "endless device as bill|.|1|Bill file </dev/zero> cannot be read: Is a device|--bill=/dev/zero nordnet 4.98"
  "FIFO without writer as bill|.|1|Bill file <nobody-writes.cfg> cannot be read: Is a FIFO|--bill=nobody-writes.cfg nordnet 4.98"
  "FIFO without writer as configuration|.|1|Configuration file <nobody-writes.cfg> cannot be read: Is a FIFO|--config=nobody-writes.cfg * 4.98"
  "file of procfs as configuration|.|1|Configuration file </proc/self/status> cannot be read: Is a file of procfs|--config=/proc/self/status * 4.98"
  "log that is a link to /proc/kmsg|kmsg/cwd|1|nordnet.log is passed over, as it cannot be read|nordnet 4.98"
  "configuration of remarks|.|0||--config=remarks.cfg * 4.98"
  "sections past the limit|.|1|Configuration file <huge.cfg> cannot be read: its sections hold more than 64 MiB of lines|--config=huge.cfg home 4.98"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r label directory expected message arguments <<<"$entry"
  read -r -a words <<<"$arguments"
  set -f
  status=0
  (cd "$directory" && timeout 20 "$binary" "${words[@]}" >"$work/out" 2>"$work/err" </dev/null) || status=$?
  set +f
  ((status == expected)) || fail "$label: status $status, not $expected: $(cat "$work/err")"
  [[ -z $message ]] || grep -qF -- "$message" "$work/err" || fail "$label: no '$message' in: $(cat "$work/err")"
  ((expected != 0)) || cmp -s "$work/out" expected.txt || fail "$label: not the report of the example data"
done
# An endless pipe as bill: refused past the limit of a bill, with the reason.
status=0
timeout 20 "$binary" --bill=<(cat /dev/zero) nordnet 4.98 >/dev/null 2>err.txt || status=$?
((status == 1)) && grep -qF "cannot be read: it holds more than 64 MiB, more than any bill needs" err.txt ||
  fail "endless pipe as bill: status $status: $(cat err.txt)"
# A pipe named outright is read once, whole: the report is the one of the file.
status=0
timeout 20 "$binary" --config=<(cat telmony.cfg) '*' 4.98 >piped.txt 2>/dev/null || status=$?
((status == 0)) && cmp -s piped.txt expected.txt || fail "configuration from a pipe: status $status, or another report"

# A symbolic link that another user planted where root writes its report: refused with the link
# named, status 1, the file it points to left as it was. A link of that user to that user's own file
# is followed: the user could have replaced it.
if ((EUID == 0)) && command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  mkdir pub && chown nobody pub
  echo "root's secret" >secret.txt && chmod 600 secret.txt
  as_nobody ln -s "$work/secret.txt" pub/report.txt
  as_nobody ln -s "$work/gone.txt" pub/new.txt
  as_nobody sh -c 'echo "an older report" >pub/own.txt && ln -s own.txt pub/own-link.txt'
  as_nobody ln -s "$work" pub/folder
  # label | the output's name | the link refused ("" where the output is written) | expected status
  links=(
    "link to a file of root|pub/report.txt|pub/report.txt|1"
    "link to a file not there yet in a folder of root|pub/new.txt|pub/new.txt|1"
    "link to a folder of root on the way|pub/folder/secret.txt|pub/folder|1"
    "link of the user to the user's own file|pub/own-link.txt||0"
  )
  for entry in "${links[@]}"; do
    IFS='|' read -r label output link expected <<<"$entry"
    status=0
    timeout 20 "$binary" '*' 4.98 -o "$output" >/dev/null 2>err.txt || status=$?
    ((status == expected)) || fail "$label: status $status, not $expected: $(cat err.txt)"
    if [[ -n $link ]]; then
      [[ $(cat err.txt) == "telmony: $output: the symbolic link $link is another user's, who does not own what it points to: it is not followed" ]] ||
        fail "$label: message '$(cat err.txt)'"
      [[ -L $link ]] || fail "$label: the link is gone"
    fi
  done
  [[ $(cat secret.txt) == "root's secret" ]] || fail "a planted link: root's file was replaced"
  [[ ! -e gone.txt ]] || fail "a planted link: a file of root was made through it"
  cmp -s pub/own.txt expected.txt || fail "the user's own link: its file is not the report"
else
  echo "not root or no setpriv: the links that another user planted are not tested"
fi

exit $failed
