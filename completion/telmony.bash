# Bash completion for telmony: its options, their values, and the host argument with the section
# names of the configuration that the command line would read.
#
# Installed as share/bash-completion/completions/telmony, or sourced by hand:
#   source completion/telmony.bash
# It needs bash 4 or later and nothing else. The options and whether they take a value come from
# `telmony --help`, the names of formats from the message that refuses an empty one, the section
# names from `telmony --list-hosts`, all of the telmony being completed (a path such as
# ./build/telmony included).

# The text of a word as the shell will pass it: quotes and backslashes taken away, a leading "~/"
# made the home directory. Sets REPLY.
_telmony_dequote() {
  local word=$1 text='' quote='' c
  local -i i=0 n=${#1}
  if [[ $word == \~ || $word == \~/* ]]; then
    text=${HOME-}
    i=1
  fi
  while ((i < n)); do
    c=${word:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=''; else text+=$c; fi
    elif [[ $c == \\ ]]; then
      # Inside double quotes a backslash escapes only these; elsewhere it escapes any character.
      if [[ -z $quote ]] || [[ ${word:i+1:1} == ['"\$`'] ]]; then ((++i)); fi
      text+=${word:i:1}
    elif [[ $c == '"' ]]; then
      if [[ $quote == '"' ]]; then quote=''; else quote='"'; fi
    elif [[ $c == "'" && -z $quote ]]; then
      quote="'"
    else
      text+=$c
    fi
    ((++i))
  done
  REPLY=$text
}

# The telmony being completed: the command word when it names a program, otherwise the telmony on
# PATH. Sets program; false when there is none.
_telmony_program() {
  local REPLY
  _telmony_dequote "${COMP_WORDS[0]-telmony}"
  program=$REPLY
  if [[ $program == */* ]]; then
    [[ -f $program && -x $program ]] && return 0
  elif [[ -n $program ]]; then
    program=$(type -P -- "$program") && [[ -n $program ]] && return 0
  fi
  program=$(type -P telmony) && [[ -n $program ]]
}

# The long options of the help, "--name=" for those that take a value. Fills options.
_telmony_options() {
  local line pattern='^ +(-h, +)?(--[a-z][a-z-]*)(=?)'
  options=()
  while IFS= read -r line; do
    [[ $line =~ $pattern ]] && options+=("${BASH_REMATCH[2]}${BASH_REMATCH[3]}")
  done < <("$program" --help </dev/null 2>/dev/null)
}

# The values of the option $1 that begin with $2, in the order of the message that refuses an
# empty one ("valid arguments are 'text', 'csv' and 'json'"). Fills candidates.
_telmony_values() {
  local message pattern="^'([^']*)'(, | and |$)(.*)"
  candidates=()
  message=$("$program" "$1=" </dev/null 2>&1 >/dev/null)
  [[ $message == *"valid arguments are "* ]] || return 0
  message=${message#*valid arguments are }
  message=${message%%$'\n'*}
  while [[ $message =~ $pattern ]]; do
    [[ ${BASH_REMATCH[1]} == "$2"* ]] && candidates+=("${BASH_REMATCH[1]}")
    message=${BASH_REMATCH[3]}
  done
}

# The section names that begin with $1, in any case, once each. Fills candidates.
_telmony_sections() {
  local prefix=${1,,} name
  local -a arguments=(--list-hosts)
  local -A seen=()
  [[ -n $config ]] && arguments+=("--config=$config")
  candidates=()
  while IFS= read -r name; do
    [[ -n $name && -z ${seen[$name]-} && $name == "$prefix"* ]] || continue
    seen[$name]=1
    candidates+=("$name")
  done < <("$program" "${arguments[@]}" </dev/null 2>/dev/null)
}

# The word at COMP_CWORD may be a piece of a word: bash splits words at "=" and ":" as well. The
# pieces that touch are joined again, as telmony gets them. Fills words and sets cword.
_telmony_join_words() {
  local line=${COMP_LINE-} rest trimmed piece
  local -i i offset=0 gap skipped
  words=()
  cword=0
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    piece=${COMP_WORDS[i]}
    gap=1
    rest=${line:offset}
    trimmed=${rest#"${rest%%[![:space:]]*}"}
    skipped=$((${#rest} - ${#trimmed}))
    if [[ $trimmed == "$piece"* ]]; then
      ((i > 0 && skipped == 0)) && gap=0
      offset+=$((skipped + ${#piece}))
    fi
    if ((gap)); then
      words+=("$piece")
    else
      words[${#words[@]} - 1]+=$piece
    fi
    ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
  done
}

# Sets COMPREPLY to the candidates as readline inserts them in place of the text it completes,
# which starts after the last "=" or ":" that split the current word, or after an opening quote.
# $1 is what the full word holds before the candidate ("--name=" or nothing); $2 is "quote" to
# escape the candidates for the shell, "raw" to leave that to bash (-o filenames).
_telmony_reply() {
  local head=$1 mode=$2 piece=${COMP_WORDS[COMP_CWORD]-} before candidate REPLY
  # The pieces "=" and ":" themselves are not part of the text being completed.
  while [[ -n $piece && ${COMP_WORDBREAKS-} == *"${piece:0:1}"* && ${piece:0:1} != ["'\""] ]]; do
    piece=${piece:1}
  done
  before=${cur:0:${#cur}-${#piece}}
  if [[ $piece == ["'\""]* ]]; then
    before+=${piece:0:1}
    mode=raw
  fi
  if [[ $mode == raw ]]; then
    _telmony_dequote "$before"
    before=$REPLY
  fi
  COMPREPLY=()
  for candidate in "${candidates[@]}"; do
    [[ $mode == quote ]] && printf -v candidate '%q' "$candidate"
    candidate=$head$candidate
    COMPREPLY+=("${candidate:${#before}}")
  done
}

_telmony() {
  local program cur word REPLY option='' value='' kind='' config='' tariffs='' pending='' head=''
  local -a words options candidates=()
  local -i cword i ended=0 count=0 argument=-1
  COMPREPLY=()
  _telmony_program || return 0
  _telmony_join_words
  cur=${words[cword]-}
  _telmony_options

  # What the current word is: an option, the value of one, or the host, month, ... argument. The
  # configuration named on the line, anywhere but in the current word, is the one to list; the file
  # of --tariffs holds the sections of --rate-as.
  for ((i = 1; i < ${#words[@]}; i++)); do
    word=${words[i]}
    if [[ -n $pending ]]; then
      if ((i == cword)); then
        kind=value option=$pending value=$word
      elif [[ $pending == --config ]]; then
        config=$word
      elif [[ $pending == --tariffs ]]; then
        tariffs=$word
      fi
      pending=''
    elif ((!ended && i != cword)) && [[ $word == -o ]]; then
      pending=--output
    elif ((!ended)) && [[ $word == --* || ($word == -* && i -eq cword) ]]; then
      if ((i == cword)); then
        if [[ $word == --*=* ]]; then
          kind=value option=${word%%=*} value=${word#*=}
        else
          kind=option
        fi
      elif [[ $word == -- ]]; then
        ended=1
      elif [[ $word == --config=* ]]; then
        config=${word#*=}
      elif [[ $word == --tariffs=* ]]; then
        tariffs=${word#*=}
      elif [[ " ${options[*]} " == *" $word= "* ]]; then
        pending=$word
      fi
    else
      ((i == cword)) && kind=argument argument=count
      count+=1
    fi
  done
  if [[ -n $config ]]; then
    _telmony_dequote "$config"
    config=$REPLY
  fi
  if [[ -n $tariffs ]]; then
    _telmony_dequote "$tariffs"
    tariffs=$REPLY
  fi

  [[ $kind == value && $cur == --*=* ]] && head=$option=
  _telmony_dequote "$value"
  value=$REPLY
  case $kind in
    option)
      for word in "${options[@]}"; do
        [[ $word == "$cur"* ]] && candidates+=("$word")
      done
      _telmony_reply '' quote
      if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
      fi
      ;;
    value)
      case $option in
        --format | --log-format)
          _telmony_values "$option" "$value"
          _telmony_reply "$head" quote
          ;;
        --currency)
          [[ EUR == "$value"* ]] && candidates+=(EUR)
          _telmony_reply "$head" quote
          ;;
        --billing-day)
          for ((i = 1; i <= 28; i++)); do
            [[ $i == "$value"* ]] && candidates+=("$i")
          done
          _telmony_reply "$head" quote
          ;;
        --config | --log-dir | --tariffs | --output | --bill)
          local action=-f
          [[ $option == --log-dir ]] && action=-d
          mapfile -t candidates < <(compgen "$action" -- "$value" 2>/dev/null)
          compopt -o filenames 2>/dev/null
          _telmony_reply "$head" raw
          ;;
        --time-zone)
          # The zone names are the paths of the time zone database below its directory; its
          # copies in posix/ and right/ and its other files are left out.
          local zones=/usr/share/zoneinfo path
          for path in "$zones/$value"*; do
            [[ -e $path ]] || continue
            word=${path#"$zones/"}
            [[ $word == posix* || $word == right* || $word == *.* || $word == [a-z]* ]] && continue
            [[ -d $path ]] && word+=/
            candidates+=("$word")
          done
          ((${#candidates[@]} == 1)) && [[ ${candidates[0]} == */ ]] && compopt -o nospace 2>/dev/null
          _telmony_reply "$head" quote
          ;;
        --rate-as)
          [[ -n $tariffs ]] && config=$tariffs
          _telmony_sections "$value"
          _telmony_reply "$head" quote
          ;;
      esac
      ;;
    argument)
      if ((argument == 0)); then
        _telmony_dequote "$cur"
        _telmony_sections "$REPLY"
        _telmony_reply '' quote
      fi
      ;;
  esac
  return 0
}

complete -F _telmony telmony
