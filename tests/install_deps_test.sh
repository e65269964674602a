#!/usr/bin/env bash
# scripts/install_deps.sh for a table of package lists and needs, as a user who is not root: what
# is there is left alone, and what is missing is named with the command that installs it. Then, with
# stand-ins for the package tools, the wait for the lock of another installation.
#   install_deps_test.sh <source dir>
set -uo pipefail

command -v dpkg-query >/dev/null || { echo "dpkg-query not found: not a Debian system"; exit 77; }
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "setpriv not found: cannot drop root"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# The user that root drops to may not reach the source tree (a clone in root's home): it runs a copy.
script=$work/install_deps.sh
cp "$1/scripts/install_deps.sh" "$script"
chmod 644 "$script"
# bash and coreutils are on every Debian machine; the other name is on none.
printf '# a comment\n\nbuild  bash\ntest   coreutils\nci     telmony-no-such-package\n' >"$work/list"

failed=0
# need | expected status | text the error stream must hold ("" for an empty stream)
while IFS='|' read -r need status text; do
  actual=0
  "${as_user[@]}" bash "$script" --list "$work/list" "$need" >"$work/out" 2>"$work/err" </dev/null || actual=$?
  if [[ $actual != "$status" ]]; then
    echo "need $need: status $actual, expected $status"; cat "$work/err"; failed=1
  fi
  if [[ -s $work/out ]]; then echo "need $need: printed on standard output:"; cat "$work/out"; failed=1; fi
  if [[ -z $text && -s $work/err ]]; then echo "need $need: printed on the error stream:"; cat "$work/err"; failed=1; fi
  if [[ -n $text ]] && ! grep -qF -- "$text" "$work/err"; then
    echo "need $need: the error stream lacks '$text':"; cat "$work/err"; failed=1
  fi
done <<'CASES'
build|0|
test|0|
ci|1|lacks: telmony-no-such-package
ci|1|apt-get install -y --no-install-recommends telmony-no-such-package
everything|2|valid needs are build, test and ci
CASES

# Stand-ins: this is root, the package is missing, and apt-get's install finds the lock of dpkg
# held as many times as the file "held" says, then succeeds.
mkdir "$work/bin"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\necho not-installed\n' >"$work/bin/dpkg-query"
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
[ "$1" = update ] && exit 0
held=$(cat "$(dirname "$0")/held")
if [ "$held" = other ]; then echo "E: Unable to locate package bash" >&2; exit 100; fi
[ "$held" -gt 0 ] || exit 0
echo $((held - 1)) >"$(dirname "$0")/held"
echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4711 (apt-get)" >&2
exit 100
FAKE
chmod 755 "$work"/bin/*
waiting="another installation holds the package manager's lock; waiting for it (up to 3 seconds)"
# times the lock is held ("other": another failure) | expected status | what the output holds | what it lacks
while IFS='|' read -r held status holds lacks; do
  echo "$held" >"$work/bin/held"
  chmod 666 "$work/bin/held"
  actual=0
  "${as_user[@]}" env PATH="$work/bin:$PATH" INSTALL_DEPS_LOCK_WAIT=3 INSTALL_DEPS_LOCK_POLL=1 \
    bash "$script" --list "$work/list" build >"$work/out" 2>&1 </dev/null || actual=$?
  if [[ $actual != "$status" ]]; then echo "lock held $held times: status $actual, expected $status"; failed=1; fi
  if ! grep -qF -- "$holds" "$work/out"; then echo "lock held $held times: lacks '$holds'"; failed=1; fi
  if [[ -n $lacks ]] && grep -qF -- "$lacks" "$work/out"; then
    echo "lock held $held times: holds '$lacks'"; failed=1
  fi
  [[ $failed == 0 ]] || cat "$work/out"
done <<CASES
0|0|installing: bash|$waiting
2|0|$waiting|installation failed
9|1|Could not get lock|
9|1|installation failed: apt-get install|
other|1|Unable to locate package bash|$waiting
CASES
exit $failed
