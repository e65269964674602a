#!/usr/bin/env bash
# Runs one end-to-end case against the built binary and compares every stream byte for byte.
#
# A case is a folder:
#   args              the arguments, one per line (an empty line is an empty argument)
#   parent/, cwd/     files placed in root/parent and root/parent/cwd (either may be missing)
#   setup             optional bash script, run in root before the case, to generate large inputs
#   stdin             optional standard input (otherwise /dev/null)
#   env               optional NAME=VALUE lines for the run's environment, for a case about the zone
#                     or the locale (otherwise TZ=UTC and LC_ALL=C, whatever the machine's)
#   select            optional: sed addresses (extended regular expressions), one a line, such as
#                     /<tfoot>/ or /<table class="days">/,/<\/table>/; stdout and merged are then
#                     compared (and recorded) only in the lines that they pick, each line once for
#                     each address that picks it, so that a case on a long page shows its point;
#                     stderr and the status are compared whole
#   expected/stdout, expected/stderr, expected/merged (2>&1), expected/status
#   expected/files/NAME  optional: a file that the run writes (--output) in root/parent/cwd, as it
#                        must read after the run; the only change the run may make to the tree
# In the expected files, @YEAR@ stands for the current year of the local calendar, and the texts
# that the tables of formats make stand as @KEY@ (@OUTPUT_FORMATS@ for "'text', 'csv', 'json' and
# 'html'", @FORMAT_HELP@ for the help's lines of --format, ...: tests/telmony_format_names.cc), as
# the program telmony_format_names beside the binary prints them; a recording puts them back.
# The program runs with root/parent/cwd as working directory, twice (the second time for the
# merged streams, on the tree as it was before the first run); afterwards no file in the tree may
# have been created, removed or changed.
#
# With --record as first argument, the current output is written as the expected output instead.
set -euo pipefail
export TZ=UTC LC_ALL=C

record=0
if [[ "${1:-}" == --record ]]; then record=1; shift; fi
binary=$(realpath "$1")
case_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/parent/cwd"
[[ -d "$case_dir/parent" ]] && cp -a "$case_dir/parent/." "$root/parent/"
[[ -d "$case_dir/cwd" ]] && cp -a "$case_dir/cwd/." "$root/parent/cwd/"
if [[ -f "$case_dir/setup" ]]; then (cd "$root" && bash "$case_dir/setup"); fi

args=()
if [[ -s "$case_dir/args" ]]; then mapfile -t args < "$case_dir/args"; fi
stdin_file=/dev/null
[[ -f "$case_dir/stdin" ]] && stdin_file="$case_dir/stdin"
run_env=()
if [[ -f "$case_dir/env" ]]; then mapfile -t run_env < <(grep -v '^$' "$case_dir/env"); fi

# The files the run is expected to write, as the snapshot names them.
written=()
if [[ -d "$case_dir/expected/files" ]]; then
  for file in "$case_dir/expected/files"/*; do written+=("./parent/cwd/$(basename "$file")"); done
fi
without_written() {
  local line path keep
  while IFS= read -r line; do
    keep=1
    for path in "${written[@]}"; do [[ $line == "$path "* || $line == *"  $path" ]] && keep=0; done
    ((keep)) && printf '%s\n' "$line"
  done
  return 0
}
# A directory's size is left out: some file systems (tmpfs, overlays) count it by its entries, so a
# file written and renamed away in it would change it; what a directory holds is listed anyway.
snapshot() {
  (cd "$root" && { find . -type d -printf '%p %y %m\n'; find . ! -type d -printf '%p %y %s %m\n'; } | LC_ALL=C sort &&
    find . -type f -exec md5sum {} + | LC_ALL=C sort) | without_written
}
before=$(snapshot)

# The merged run starts from the tree as the first run found it: a run that appends to a file
# (--record) appends once in each.
cp -a "$root" "$work/initial"
status=0
(cd "$root/parent/cwd" && env "${run_env[@]}" timeout 120 "$binary" "${args[@]}" <"$stdin_file" >"$work/stdout" 2>"$work/stderr") || status=$?
rm -rf "$root" && cp -a "$work/initial" "$root"
(cd "$root/parent/cwd" && env "${run_env[@]}" timeout 120 "$binary" "${args[@]}" <"$stdin_file" >"$work/merged" 2>&1) || true
echo "$status" >"$work/status"
if [[ -f "$case_dir/select" ]]; then
  picks=()
  while IFS= read -r address; do
    if [[ -n $address ]]; then picks+=(-e "$address p"); fi
  done <"$case_dir/select"
  for stream in stdout merged; do
    sed -n -E "${picks[@]}" "$work/$stream" >"$work/$stream.picked"
    mv "$work/$stream.picked" "$work/$stream"
  done
  if [[ ! -s "$work/stdout" ]]; then echo "$case_dir/select picks no line of stdout"; exit 1; fi
fi

after=$(snapshot)

names_program="$(dirname "$binary")/telmony_format_names"
name_keys=(FORMAT_HELP LOG_FORMAT_HELP OUTPUT_FORMATS LOG_FORMATS CHECK_FORMATS)
# Whether the file holds a text of the tables of formats ($2 "values") or a key of one ("keys").
holds_names() {  # <file> keys|values
  local key
  if [[ $2 == keys ]]; then
    grep -qE "@($(IFS='|' && echo "${name_keys[*]}"))@" "$1"
    return
  fi
  for key in "${name_keys[@]}"; do
    grep -qF "$("$names_program" "$key" | head -n 1)" "$1" && return 0
  done
  return 1
}
# The file with each key of a text of the tables put in its place ($2 "values"), or each such text
# put back as its key ("keys"), on standard output.
swap_names() {  # <file> values|keys
  local text key value
  text=$(cat "$1"; printf x)
  text=${text%x}
  for key in "${name_keys[@]}"; do
    value=$("$names_program" "$key") || { echo "$names_program $key failed" >&2; exit 1; }
    if [[ $2 == values ]]; then text=${text//"@$key@"/$value}; else text=${text//"$value"/@$key@}; fi
  done
  printf '%s' "$text"
}

if ((record)); then
  mkdir -p "$case_dir/expected"
  for stream in stdout stderr merged status; do
    if [[ -x $names_program ]] && holds_names "$work/$stream" values; then
      swap_names "$work/$stream" keys >"$case_dir/expected/$stream"
    else
      cp "$work/$stream" "$case_dir/expected/$stream"
    fi
  done
  for path in "${written[@]}"; do cp "$root/${path#./}" "$case_dir/expected/files/$(basename "$path")"; done
  echo "recorded $case_dir: status $status -- read every expected file before committing it"
  exit 0
fi

failed=0
year=$(env "${run_env[@]}" date +%Y)
for stream in stdout stderr merged status; do
  expected="$case_dir/expected/$stream"
  if [[ ! -f "$expected" ]]; then
    echo "missing $expected"; failed=1; continue
  fi
  sed "s/@YEAR@/$year/g" "$expected" >"$work/expected.$stream"
  if holds_names "$work/expected.$stream" keys; then
    swap_names "$work/expected.$stream" values >"$work/expected.$stream.named"
    mv "$work/expected.$stream.named" "$work/expected.$stream"
  fi
  if ! cmp -s "$work/expected.$stream" "$work/$stream"; then
    echo "--- $stream differs (expected, then actual):"
    diff <(od -c "$work/expected.$stream" | head -c 20000) <(od -c "$work/$stream" | head -c 20000) | head -40 || true
    failed=1
  fi
done
for path in "${written[@]}"; do
  if ! cmp -s "$case_dir/expected/files/$(basename "$path")" "$root/${path#./}"; then
    echo "--- the written file ${path#./parent/cwd/} differs from expected/files (or is missing)"
    failed=1
  fi
done
if [[ "$before" != "$after" ]]; then
  echo "--- the run changed the file tree:"
  diff <(echo "$before") <(echo "$after") | head -20 || true
  failed=1
fi
exit $failed
