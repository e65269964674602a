#!/usr/bin/env bash
# Installs the build, stripped, into a fresh prefix and runs the installed program on the installed
# example data, in a working directory whose parent holds no configuration of its own.
#   install_prefix.sh <cmake> <build dir>
set -uo pipefail
cmake=$1
build_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
unset DESTDIR

if ! "$cmake" --install "$build_dir" --prefix "$prefix" --strip >"$work/install.out" 2>&1; then
  echo "cmake --install failed:"; cat "$work/install.out"; exit 1
fi

failed=0
fail() { echo "$*"; failed=1; }

examples="$prefix/share/doc/telmony/examples"
[[ -x "$prefix/bin/telmony" ]] || fail "no executable $prefix/bin/telmony"
[[ -s "$prefix/share/man/man1/telmony.1.gz" ]] || fail "no compressed manual page in share/man/man1"
gzip -t "$prefix/share/man/man1/telmony.1.gz" 2>/dev/null || fail "the manual page is no gzip file"
[[ -s "$prefix/share/bash-completion/completions/telmony" ]] || fail "no bash completion in share/bash-completion/completions"
for doc in copyright changelog.gz; do
  [[ -s "$prefix/share/doc/telmony/$doc" ]] || fail "no $doc in share/doc/telmony"
done
# --strip leaves the program without its symbol table.
if readelf -S "$prefix/bin/telmony" | grep -q '\.symtab'; then fail "the installed program is not stripped"; fi
[[ -s "$examples/telmony.cfg" ]] || fail "no example configuration in $examples"
# pppd's hook, the rotation and the report's cron job below the prefix, reading the settings there,
# and the install says what to link into /etc, which pppd, logrotate and cron read.
for file in etc/ppp/ip-down.d/telmony etc/default/telmony etc/logrotate.d/telmony etc/cron.d/telmony \
  libexec/telmony/monthly-report; do
  [[ -s "$prefix/$file" ]] || fail "no $file below the prefix"
done
for script in etc/ppp/ip-down.d/telmony libexec/telmony/monthly-report; do
  grep -qF "defaults=\${TELMONY_DEFAULTS:-$prefix/etc/default/telmony}" "$prefix/$script" ||
    fail "$script does not read the settings below the prefix"
done
grep -qF "$prefix/libexec/telmony/monthly-report" "$prefix/etc/cron.d/telmony" || fail "the cron job runs another report"
grep -qF "ln -s $prefix/etc/ppp/ip-down.d/telmony /etc/ppp/ip-down.d/telmony" "$work/install.out" ||
  fail "the install does not say where to link the hook"
((failed)) && exit 1

# Every section of the example configuration is a host of the report, and each has its log.
mapfile -t hosts < <(sed -n 's/^\[\(.*\)\]$/\1/p' "$examples/telmony.cfg")
((${#hosts[@]} >= 2)) || fail "the example configuration has fewer than two hosts: ${hosts[*]}"
for host in "${hosts[@]}"; do
  [[ -s "$examples/$host.log" ]] || fail "no log $host.log for the example host $host"
done
((failed)) && exit 1

mkdir -p "$work/run/cwd"
cp -R "$examples/." "$work/run/cwd/"
status=0
(cd "$work/run/cwd" && "$prefix/bin/telmony" '*' 4.98 </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?

((status == 0)) || fail "the installed telmony ended with status $status"
[[ -s "$work/stderr" ]] && fail "the example data gave messages on the error stream:" && cat "$work/stderr"
for host in "${hosts[@]}"; do
  grep -qFx "Host definition: $host" "$work/stdout" || fail "no report for the example host $host"
done
grep -qFx "Total amount all hosts" "$work/stdout" || fail "no totals per currency after the reports"
if ((failed)); then
  echo "--- standard output:"; cat "$work/stdout"
fi
exit $failed
