#!/usr/bin/env bash
# Builds the Debian package into a temporary directory and checks what it would install.
#   install_deb.sh <cpack> <build dir> <source dir> <version>
set -uo pipefail
cpack=$1
build_dir=$2
source_dir=$3
version=$4

if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb not found: no Debian packaging on this machine"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.out" 2>&1; then
  echo "cpack failed:"; cat "$work/cpack.out"; exit 1
fi
packages=("$work"/*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f "${packages[0]}" ]]; then
  echo "expected one package in $work:"; ls "$work"; exit 1
fi
package=${packages[0]}

failed=0
fail() { echo "$*"; failed=1; }
[[ "$(dpkg-deb -f "$package" Package)" == telmony ]] || fail "package name is not telmony"
[[ "$(dpkg-deb -f "$package" Section)" == utils ]] || fail "package section is not utils"
[[ "$(dpkg-deb -f "$package" Version)" == "$version" ]] || fail "package version is not $version"
[[ -n "$(dpkg-deb -f "$package" Depends)" ]] || fail "the package names no dependencies"
# The date library that --time-zone links, and the time zone database it reads.
for needed in libdate-tz3 tzdata; do
  [[ "$(dpkg-deb -f "$package" Depends)" == *"$needed"* ]] || fail "the package does not depend on $needed"
done

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for file in ./usr/bin/telmony ./usr/share/man/man1/telmony.1.gz ./usr/share/doc/telmony/examples/telmony.cfg \
  ./usr/share/doc/telmony/copyright ./usr/share/doc/telmony/changelog.gz ./usr/share/bash-completion/completions/telmony; do
  grep -qFx "$file" <<<"$contents" || fail "the package lacks $file"
done
# pppd's hook, executable, its settings, the rotation of its logs and the monthly report's cron job,
# all conffiles, the hook and the report off as installed; the report's script, executable.
for file in ./etc/ppp/ip-down.d/telmony ./etc/default/telmony ./etc/logrotate.d/telmony ./etc/cron.d/telmony \
  ./usr/libexec/telmony/monthly-report; do
  grep -qFx "$file" <<<"$contents" || fail "the package lacks $file"
done
for program in ./etc/ppp/ip-down.d/telmony ./usr/libexec/telmony/monthly-report; do
  grep -q "^-rwxr-xr-x .* $program\$" <<<"$(dpkg-deb -c "$package")" || fail "$program is not executable"
done
dpkg-deb -e "$package" "$work/control"
[[ "$(sort "$work/control/conffiles" 2>/dev/null)" == \
  $'/etc/cron.d/telmony\n/etc/default/telmony\n/etc/logrotate.d/telmony\n/etc/ppp/ip-down.d/telmony' ]] ||
  fail "the hook, its settings, the rotation and the cron job are not the package's conffiles"
# Each host of the example configuration brings its log.
while read -r host; do
  grep -qFx "./usr/share/doc/telmony/examples/$host.log" <<<"$contents" || fail "the package lacks $host.log"
done < <(sed -n 's/^\[\(.*\)\]$/\1/p' "$source_dir/examples/telmony.cfg")
# The changelog's newest entry is the package's version, and the program in it is stripped.
dpkg-deb -x "$package" "$work/root"
newest=$(gzip -dc "$work/root/usr/share/doc/telmony/changelog.gz" | sed -n '1s/^telmony (\([^)]*\)).*/\1/p')
[[ "$newest" == "$version" ]] || fail "the changelog's newest entry is '$newest', the package's version $version"
if readelf -S "$work/root/usr/bin/telmony" | grep -q '\.symtab'; then fail "the packaged program is not stripped"; fi
# The cron job runs the report where the package puts it; both read the settings in /etc.
grep -qF '/usr/libexec/telmony/monthly-report' "$work/root/etc/cron.d/telmony" || fail "the cron job runs no monthly report"
for script in etc/ppp/ip-down.d/telmony usr/libexec/telmony/monthly-report; do
  grep -qF 'defaults=${TELMONY_DEFAULTS:-/etc/default/telmony}' "$work/root/$script" || fail "$script reads no /etc/default/telmony"
done
if ((failed)); then
  echo "--- package contents:"; echo "$contents"
fi
exit $failed
