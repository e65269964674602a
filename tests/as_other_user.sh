#!/usr/bin/env bash
# Runs a test script of the form `script <telmony> <examples directory>` as the other kind of user
# than the one running the tests: as root, as the plain user nobody (setpriv or runuser); as a plain
# user, as root of a user namespace (unshare). Where neither can be had, it says so and passes. The
# program and the examples are copied where that user may read them.
#   as_other_user.sh <script> <telmony> <examples directory>
set -uo pipefail
script=$(realpath "$1")
binary=$(realpath "$2")
examples=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$script" "$work/test.sh" && cp "$binary" "$work/telmony" && cp -r "$examples" "$work/examples"
chmod -R a+rX "$work"

if ((EUID == 0)); then
  if command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    echo "as the plain user nobody"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/ TMPDIR=/tmp \
      bash "$work/test.sh" "$work/telmony" "$work/examples"
    exit $?
  fi
  if command -v runuser >/dev/null && runuser -u nobody -- true 2>/dev/null; then
    echo "as the plain user nobody"
    runuser -u nobody -- env HOME=/ TMPDIR=/tmp bash "$work/test.sh" "$work/telmony" "$work/examples"
    exit $?
  fi
  echo "neither setpriv nor runuser can run as nobody here: not run as a plain user"
  exit 0
fi
if command -v unshare >/dev/null && unshare --user --map-root-user true 2>/dev/null; then
  echo "as root of a user namespace"
  unshare --user --map-root-user bash "$work/test.sh" "$work/telmony" "$work/examples"
  exit $?
fi
echo "no user namespace can be made here: not run as root"
exit 0
