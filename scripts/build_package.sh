#!/usr/bin/env bash
# Builds the Debian package with the distribution's hardening flags and checks it with lintian.
#   scripts/build_package.sh [build dir]     (default build-package; the .deb lands in it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

# Every hardening feature: fortified functions, stack protector, read-only relocations bound at
# start, and a position-independent executable.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Stripped as Debian's packaging helpers strip: symbols, and the compiler's notes and comments.
mkdir -p "$build"
strip_command=$(realpath "$build")/strip-for-package
printf '#!/bin/sh\nexec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"\n' >"$strip_command"
chmod +x "$strip_command"
generator=()
if [[ ! -f $build/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=None -DTELMONY_TESTS=OFF -DTELMONY_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_STRIP="$strip_command" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
rm -f "$build"/telmony_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/telmony_*.deb)
echo "package: $package"

# lintian prints nothing when the package has no error and no warning, and nothing with its
# informational tags shown (among them the hardening tags) when it has none of those either. It
# warns about being run as root, so root hands it to an unprivileged user: in a directory of its
# own under /tmp, which it owns alone, so that neither a private working directory (mode 700, as
# root's home) nor a private TMPDIR keeps it from the package; it runs from there as well.
command -v lintian >/dev/null || { echo "lintian is not installed: the package is not checked" >&2; exit 1; }
lint=(lintian --display-info)
lint_dir=.
if [[ $(id -u) -eq 0 ]]; then
  copy=$(mktemp -d /tmp/telmony-lintian.XXXXXX)
  trap 'rm -rf "$copy"' EXIT
  cp "$package" "$copy/"
  chown -R 65534:65534 "$copy"
  package=$copy/$(basename "$package")
  lint_dir=$copy
  lint=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$copy" TMPDIR="$copy" "${lint[@]}")
fi
report=$(cd "$lint_dir" && "${lint[@]}" "$package" 2>&1 || true)
if [[ -n $report ]]; then
  echo "$report"
  exit 1
fi
echo "lintian: nothing to report"
