#!/usr/bin/env bash
# scripts/install_deps.sh for a table of package lists and needs, as a user who is not root: what
# is there is left alone, and what is missing is named with the command that installs it.
#   install_deps_test.sh <source dir>
set -uo pipefail
script=$1/scripts/install_deps.sh

command -v dpkg-query >/dev/null || { echo "dpkg-query not found: not a Debian system"; exit 77; }
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "setpriv not found: cannot drop root"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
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
exit $failed
