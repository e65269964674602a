#!/usr/bin/env bash
# The bash completion, sourced into this shell and called as bash calls it: each command line of
# the table is split into COMP_WORDS the way bash splits it (at blanks and at "=" and ":"), with the
# cursor at its end, and the replies are compared with the expected ones. Nothing may appear on the
# error stream, whatever telmony finds.
#   completion_test.sh <telmony> <completion script> <telmony_format_names>
set -uo pipefail
binary=$(realpath "$1")
script=$(realpath "$2")
names=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/root/parent/cwd" "$work/other place" "$work/empty/cwd"
ln -s "$binary" "$work/bin/telmony"

# The configuration in the parent of the current directory, found by the lookup. The section
# names are listed lowered, and a name that heads two sections is offered once.
cat >"$work/root/parent/telmony.cfg" <<'EOF'
; Only the section names matter here.
[Nordnet]
u 0.12 DM
[nordic]
[CAMPUS]
[alp net]
[o'neil]
[nordnet]
EOF
cat >"$work/other place/other.cfg" <<'EOF'
[elsewhere]
[Extra]
EOF

# The COMP_ variables for a line with the cursor at its end, split as bash splits it.
set_line() {
  local line=$1 word='' c quote=''
  local -i i
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ -n $quote ]]; then
      word+=$c
      [[ $c == "$quote" ]] && quote=''
    elif [[ $c == \\ ]]; then
      word+=${line:i:2}
      ((++i))
    elif [[ $c == ["'\""] ]]; then
      word+=$c
      quote=$c
    elif [[ $c == ' ' ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      word=''
    elif [[ $c == [=:] ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      COMP_WORDS+=("$c")
      word=''
    else
      word+=$c
    fi
  done
  # The cursor stands in a word of its own after a blank, and in the last piece otherwise.
  if [[ -n $word || $line == *' ' ]]; then COMP_WORDS+=("$word"); fi
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

# The replies, sorted (bash shows them sorted), joined by "|".
complete_line() {  # <directory> <line>
  (
    cd "$1" || exit 1
    set_line "$2"
    _telmony
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|'
  ) 2>"$work/stderr"
}

source "$script"
if ! complete -p telmony >/dev/null; then echo "the script does not register a completion for telmony"; exit 1; fi

failed=0
expect() {  # <directory> <line> <expected replies>
  local actual
  actual=$(complete_line "$1" "$2")
  if [[ "$actual" != "$3" ]]; then
    printf 'in %s, the line [%s]\n  expected [%s]\n  got      [%s]\n' "${1#"$work/"}" "$2" "$3" "$actual"
    failed=1
  fi
  if [[ -s "$work/stderr" ]]; then
    printf 'in %s, the line [%s] printed on the error stream:\n' "${1#"$work/"}" "$2"
    cat "$work/stderr"
    failed=1
  fi
}

cwd="$work/root/parent/cwd"
other_q=$(printf '%q' "$work/other place/other.cfg")
PATH="$work/bin:$PATH"
HOME=$work

cases=(
  # The host argument: the section names of ../telmony.cfg, lowered, once each, escaped.
  "telmony |alp\\ net|campus|nordic|nordnet|o\\'neil"
  "telmony nor|nordic|nordnet"
  "telmony NORD|nordic|nordnet"
  "telmony camp|campus"
  "telmony --daily al|alp\\ net"
  "telmony 'alp|alp net"
  "telmony o|o\\'neil"
  "telmony x|"
  # The month and what follows: nothing.
  "telmony nordnet |"
  "telmony nordnet 4.98 |"
  # Options, from the help; those that take a value end in "=".
  "telmony --c|--check|--config=|--connections|--currency="
  "telmony --l|--list-hosts|--log-dir=|--log-format="
  "telmony --t|--tariffs=|--time-zone=|--to=|--together"
  "telmony --e|--end=|--exact"
  "telmony --b|--bill-tolerance=|--bill=|--billing-day="
  "telmony --r|--rate-as=|--record=|--rotated"
  "telmony nordnet --f|--format="
  "telmony -- --c|"
  # Values of options (those of --format and --log-format below, from their tables).
  "telmony --currency=|EUR"
  "telmony --currency e|"
  "telmony --format=x|"
  "telmony --log-format=classic |alp\\ net|campus|nordic|nordnet|o\\'neil"
  "telmony --rate-as=c|campus"
  "telmony nordnet --rate-as |alp\\ net|campus|nordic|nordnet|o\\'neil"
  "telmony --to=|"
  "telmony --billing-day=2|2|20|21|22|23|24|25|26|27|28"
  "telmony --billing-day 9|9"
  # Zone names from the time zone database, a directory of them with its "/".
  "telmony --time-zone=Europe/Berl|Europe/Berlin"
  "telmony --time-zone Eur|Europe/"
  "telmony --time-zone=posix|"
  # The sections of --rate-as come from the file of --tariffs when one is named.
  "telmony --tariffs=$other_q --rate-as=|elsewhere|extra"
  "telmony --rate-as e --tariffs $other_q --rate-as |elsewhere|extra"
  "telmony --tariffs=$other_q |alp\\ net|campus|nordic|nordnet|o\\'neil"
  "telmony --tariffs=$work/other\\ place/o|$work/other place/other.cfg"
  # A configuration named on the line, in either form, is the one listed.
  "telmony --config=$other_q |elsewhere|extra"
  "telmony --config $other_q e|elsewhere|extra"
  "telmony --config=$other_q --rate-as=ex|extra"
  "telmony --config=~/other\\ place/other.cfg e|elsewhere|extra"
  "telmony --config=$work/missing.cfg |"
  # Files and directories.
  "telmony --config=$work/other\\ place/o|$work/other place/other.cfg"
  "telmony --log-dir $work/oth|$work/other place"
)
# The names among $2... that begin with $1, sorted and joined by "|" as the replies are.
beginning_with() {  # <prefix> <name>...
  local prefix=$1 name
  shift
  for name in "$@"; do
    [[ $name == "$prefix"* ]] && printf '%s\n' "$name"
  done | LC_ALL=C sort | paste -sd'|'
}
# The names of a table of formats: all of them after "OPTION=", and those that begin with the first
# letter of each after "OPTION=" and "OPTION ".
name_cases() {  # <option> <key of telmony_format_names>
  local option=$1 name
  local -a table
  mapfile -t table < <("$names" "$2")
  if ((${#table[@]} == 0)); then echo "telmony_format_names $2 names no format"; exit 1; fi
  cases+=("telmony $option=|$(beginning_with '' "${table[@]}")")
  for name in "${table[@]}"; do
    cases+=("telmony $option=${name:0:1}|$(beginning_with "${name:0:1}" "${table[@]}")")
    cases+=("telmony $option ${name:0:1}|$(beginning_with "${name:0:1}" "${table[@]}")")
  done
}
name_cases --format OUTPUT_FORMAT_NAMES
name_cases --log-format LOG_FORMAT_NAMES

for row in "${cases[@]}"; do
  line=${row%%|*}
  expect "$cwd" "$line" "${row#*|}"
done

# No configuration at all: no replies for the host, the options still.
expect "$work/empty/cwd" "telmony " ""
expect "$work/empty/cwd" "telmony --rate-as=" ""
expect "$work/empty/cwd" "telmony --ch" "--check"

# The telmony of the command word is the one asked, also when none is on PATH: a PATH of the few
# tools this test calls, so that a telmony installed on the machine is not found either.
mkdir -p "$work/tools"
for tool in sort paste rm; do ln -s "$(type -P "$tool")" "$work/tools/$tool"; done
PATH=$work/tools
expect "$cwd" "../../../bin/telmony nor" "nordic|nordnet"
expect "$cwd" "$work/bin/telmony --conf" "--config="
expect "$cwd" "telmony nor" ""
expect "$cwd" "./nothing/telmony --c" ""

exit $failed
