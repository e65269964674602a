#!/usr/bin/env bash
# What --output does to the files of an admin, as a shell sees it: standard output appended to by
# ">>", a pipe and /dev/null written in place, a replaced file that keeps its permissions, owner,
# group, access control list and extended attributes, and a symbolic link that stays one, every
# signal that ends the run and a limit of file size that fail it without leaving the temporary file
# (readable by the user alone while it is written) or touching the older file.
#   output_file.sh <telmony> <examples directory>
set -uo pipefail
binary=$(realpath "$1")
examples=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$examples"/telmony.cfg "$examples"/*.log .
ulimit -c 0
# Job control: a job started with & then takes SIGINT as the program would from a terminal, instead
# of being started with SIGINT ignored.
set -m

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# The files of the folder that are temporary files of --output: ".NAME.XXXXXX".
temporaries() { find . -maxdepth 2 -name '.*.??????' -type f; }
no_temporary() {  # label
  local left
  left=$(temporaries)
  [[ -z $left ]] || fail "$1: temporary file left: $left"
  rm -f $left
}

"$binary" '*' 4.98 >expected.txt 2>/dev/null || fail "the report without --output failed"

# "-o -" and "-o /dev/stdout" are standard output as the shell opened it: ">>" appends.
for name in - /dev/stdout; do
  echo "an earlier run" >history.log
  "$binary" '*' 4.98 -o "$name" >>history.log 2>/dev/null || fail "-o $name >>: status $?"
  cmp -s history.log <(echo "an earlier run"; cat expected.txt) || fail "-o $name >> history.log lost what it held"
done
# A descriptor that the shell opened is written as it stands.
echo "an earlier run" >history.log
"$binary" '*' 4.98 -o /dev/fd/3 3>>history.log 2>/dev/null || fail "-o /dev/fd/3 3>>: status $?"
cmp -s history.log <(echo "an earlier run"; cat expected.txt) || fail "-o /dev/fd/3 3>> history.log lost what it held"

# A pipe with its reader in the background, and /dev/null: written in place, no temporary file.
mkfifo report.pipe
timeout 20 cat report.pipe >piped.txt &
reader=$!
timeout 20 "$binary" '*' 4.98 -o report.pipe 2>/dev/null || fail "-o to a pipe: status $?"
wait "$reader"
cmp -s piped.txt expected.txt || fail "-o to a pipe: the reader did not get the report"
[[ -p report.pipe ]] || fail "-o to a pipe: the pipe is no longer one"
"$binary" '*' 4.98 -o /dev/null 2>/dev/null || fail "-o /dev/null: status $?"
[[ -c /dev/null ]] || fail "-o /dev/null: /dev/null is no longer a device"
no_temporary "pipe and /dev/null"

# A replaced file keeps its permissions, and as root its owner and group.
echo "an older report" >report.txt
chmod 0640 report.txt
owner=nobody group=$(id -gn nobody 2>/dev/null || echo nogroup)
# Root may give files away, but not root of a user namespace where nobody has no id.
gives_away=0
((EUID == 0)) && touch probe && chown "$owner:$group" probe 2>/dev/null && gives_away=1
rm -f probe
if ((gives_away)); then chown "$owner:$group" report.txt; fi
"$binary" '*' 4.98 -o report.txt 2>/dev/null || fail "-o report.txt: status $?"
cmp -s report.txt expected.txt || fail "-o report.txt: not the report"
[[ $(stat -c %a report.txt) == 640 ]] || fail "-o report.txt: mode $(stat -c %a report.txt), not 640"
if ((gives_away)); then
  [[ $(stat -c %U:%G report.txt) == "$owner:$group" ]] ||
    fail "-o report.txt: owner $(stat -c %U:%G report.txt), not $owner:$group"
else
  echo "not root, or root of a user namespace: that a replaced file keeps its owner and group is not tested"
fi
# A plain user may not give a file away: the report replaces a file of root that it may write, with
# its mode and its group (one the user belongs to, not its own), the owner becoming the user.
if ((gives_away)) && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  # The plain user runs a copy of the program: the build may lie in a folder only root may enter.
  cp "$binary" "$work/telmony-plain" && chmod 755 "$work/telmony-plain"
  mkdir plain && cp telmony.cfg ./*.log plain/ && chown -R nobody plain
  echo "an older report" >plain/report.txt
  chown root:4242 plain/report.txt
  chmod 0664 plain/report.txt
  (cd plain && setpriv --reuid=nobody --regid="$group" --groups=4242 "$work/telmony-plain" '*' 4.98 -o report.txt 2>/dev/null) ||
    fail "-o as a plain user over a file of root: status $?"
  cmp -s plain/report.txt expected.txt || fail "-o as a plain user over a file of root: not the report"
  [[ $(stat -c %a:%U:%g plain/report.txt) == "664:$owner:4242" ]] ||
    fail "-o as a plain user: $(stat -c %a:%U:%g plain/report.txt), not 664:$owner:4242"
  # A file the user may not write is not replaced either, though the folder is the user's.
  echo "an older report" >plain/locked.txt
  status=0
  (cd plain && setpriv --reuid=nobody --regid="$group" --clear-groups "$work/telmony-plain" '*' 4.98 -o locked.txt 2>../locked.err) ||
    status=$?
  ((status == 1)) && [[ $(cat locked.err) == "telmony: locked.txt: Permission denied" ]] ||
    fail "-o as a plain user over a file it may not write: status $status, '$(cat locked.err)'"
  [[ $(cat plain/locked.txt) == "an older report" ]] || fail "-o as a plain user replaced a file it may not write"
  # A link that root made for the user is followed: root could replace any file itself.
  echo "an older report" >plain/own.txt && chown nobody plain/own.txt
  ln -s own.txt plain/by-root.txt
  (cd plain && setpriv --reuid=nobody --regid="$group" --clear-groups "$work/telmony-plain" '*' 4.98 -o by-root.txt 2>/dev/null) ||
    fail "-o as a plain user through a link of root: status $?"
  [[ -L plain/by-root.txt ]] && cmp -s plain/own.txt expected.txt || fail "-o as a plain user through a link of root: not followed"
else
  echo "not root or no setpriv: the replacement by a plain user of a file of root is not tested"
fi
# A replaced file keeps its access control list and its other extended attributes: a user granted
# access by the list keeps it.
if command -v setfacl >/dev/null && echo "an older report" >acl.txt && setfacl -m u:nobody:rw acl.txt 2>/dev/null; then
  python3 -c 'import os; os.setxattr("acl.txt", "user.origin", b"april")' 2>/dev/null && attributes=1 || attributes=0
  "$binary" '*' 4.98 -o acl.txt 2>/dev/null || fail "-o over a file with an access control list: status $?"
  cmp -s acl.txt expected.txt || fail "-o acl.txt: not the report"
  getfacl -p acl.txt 2>/dev/null | grep -qx 'user:nobody:rw-' || fail "-o acl.txt: the access control list is lost: $(getfacl -p acl.txt 2>&1)"
  if ((attributes)); then
    [[ $(python3 -c 'import os; print(os.getxattr("acl.txt", "user.origin").decode())') == april ]] ||
      fail "-o acl.txt: the extended attribute user.origin is lost"
  else
    echo "this file system keeps no attributes of users: their copy is not tested"
  fi
else
  echo "no setfacl (Debian's acl) or no access control lists here: their copy is not tested"
fi
# A new file gets the mode of any new file.
(umask 027 && "$binary" '*' 4.98 -o new.txt 2>/dev/null) || fail "-o new.txt: status $?"
[[ $(stat -c %a new.txt) == 640 ]] || fail "-o new.txt under umask 027: mode $(stat -c %a new.txt), not 640"

# A symbolic link stays one, its target gets the report; a link to a file not yet there creates it.
mkdir reports
echo "an older report" >reports/april.txt
ln -s reports/april.txt link.txt
ln -s reports/may.txt dangling.txt
for link in link.txt dangling.txt; do
  "$binary" '*' 4.98 -o "$link" 2>/dev/null || fail "-o $link: status $?"
  [[ -L $link ]] || fail "-o $link: the link was replaced by a file"
  cmp -s "$link" expected.txt || fail "-o $link: its target is not the report"
done
no_temporary "replaced files and links"

# A signal that ends the run removes the temporary file and leaves the older file as it was; the
# status tells the signal. The run waits for its month on a pipe held open, with its temporary
# file made.
mkfifo month.pipe
exec 7<>month.pipe
wait_for_temporary() {  # label
  local tries
  for ((tries = 0; tries < 200; ++tries)); do
    [[ -n $(temporaries) ]] && return 0
    sleep 0.05
  done
  fail "$1: no temporary file while the run waits for its month"
  return 1
}
# Waits at most 30 s for the run in the background to end; its status in `status`.
wait_for_run() {  # label
  local tries
  for ((tries = 0; tries < 600; ++tries)); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$run" 2>/dev/null; then
    kill -s KILL "$run"
    fail "$1: the run did not end"
  fi
  status=0
  wait "$run" || status=$?
}
# Every signal whose default ends the program, but SIGXFSZ, which the program ignores so that a
# write past a limit of file size fails with its reason (below), and SIGKILL, which nothing catches.
ending_signals=(HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU VTALRM PROF IO PWR
  SYS)
for ((number = $(kill -l RTMIN); number <= $(kill -l RTMAX); ++number)); do ending_signals+=("$(kill -l "$number")"); done
for signal in "${ending_signals[@]}"; do
  echo "an older report" >signalled.txt
  "$binary" '*' -o signalled.txt <month.pipe 2>/dev/null &
  run=$!
  wait_for_temporary "SIG$signal"
  # Nobody else may read what is being written.
  left=$(temporaries)
  [[ -z $left || $(stat -c %a $left) == 600 ]] || fail "SIG$signal: the temporary file has mode $(stat -c %a $left)"
  kill -s "$signal" "$run"
  wait_for_run "SIG$signal"
  expected=$((128 + $(kill -l "${signal#SIG}")))
  ((status == expected)) || fail "SIG$signal: status $status, not $expected"
  [[ $(cat signalled.txt) == "an older report" ]] || fail "SIG$signal: the older file was changed"
  no_temporary "SIG$signal"
done
# A signal ignored when the program starts (as nohup starts it) stays ignored: the run goes on.
echo "an older report" >signalled.txt
(trap '' HUP && exec "$binary" '*' -o signalled.txt <month.pipe 2>/dev/null) &
run=$!
wait_for_temporary "ignored SIGHUP"
kill -s HUP "$run"
sleep 0.2
echo 4.98 >&7
wait_for_run "ignored SIGHUP"
((status == 0)) || fail "ignored SIGHUP: status $status, not 0"
cmp -s signalled.txt expected.txt || fail "ignored SIGHUP: the run did not write its report"
exec 7>&-

# A limit of file size smaller than the report: a write error with its reason, status 1, the older
# file kept and no temporary file; standard output alike fails with its reason.
echo "an older report" >limited.txt
status=0
(ulimit -f 1 && exec "$binary" '*' 4.98 --connections -o limited.txt 2>limit.err) || status=$?
((status == 1)) || fail "file size limit: status $status, not 1"
[[ $(cat limit.err) == "telmony: limited.txt: File too large" ]] ||
  fail "file size limit: message '$(cat limit.err)'"
[[ $(cat limited.txt) == "an older report" ]] || fail "file size limit: the older file was changed"
no_temporary "file size limit"
status=0
(ulimit -f 1 && exec "$binary" '*' 4.98 --connections >limited.txt 2>limit.err) || status=$?
((status == 1)) || fail "file size limit of standard output: status $status, not 1"
[[ $(tail -n 1 limit.err) == "telmony: write error: File too large" ]] ||
  fail "file size limit of standard output: message '$(cat limit.err)'"

exit $failed
