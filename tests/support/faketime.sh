# Sourced by the tests that run telmony under Debian's libfaketime.
#   faketime_lib                   the library, empty where it is not installed
#   faketime_mt_lib                its build for programs of several threads, empty likewise
#   skip_if_sanitized <telmony>    exits with 77 (skipped), after saying why, for a build with the
#                                  sanitizers: it does not start under the library, whose wrappers of
#                                  the clock's calls and the sanitizers' runtime wait for each other
#   faketime_share [library]       exports FAKETIME_SHARED: one semaphore and shared memory of the
#                                  library for every process of the calling script that runs under
#                                  it, removed when the script ends; the one the script inherits is
#                                  kept while it is there. A command run with env -i passes it on
#                                  itself: FAKETIME_SHARED="$FAKETIME_SHARED".
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1 || true)
faketime_mt_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1 || true)
skip_if_sanitized() {
  if grep -qa __asan_init "$1"; then
    echo "telmony is built with the sanitizers, which do not start under libfaketime: not tried"
    exit 77
  fi
}

# The processes under the library share a semaphore and a shared memory (its counters; a start of
# the clock such as FAKETIME="@..." stays each process's own), /dev/shm/sem.faketime_sem_ID and
# /dev/shm/faketime_shm_ID, that each process makes where its environment names none
# (FAKETIME_SHARED, which its children inherit), ID its own process id. Only that process removes
# them, and only where it ends by returning from main: a shell (which leaves without that), a process
# that execs another or one that is killed leaves them behind. A later process of the same id then
# meets them and silently makes none, so that each of its children makes its own.
# Here one process makes them: a shell under the library that stays until the calling script has
# ended (its standard input, a pipe that only the script's shell holds, closes), then removes them.
# Where it met a pair left behind under its own id, another holder, of another id, tries again.
faketime_share() {
  local library=${1:-$faketime_lib} semaphore memory pair try
  if [[ -n ${FAKETIME_SHARED:-} ]]; then
    read -r semaphore memory <<<"$FAKETIME_SHARED" || true
    if [[ -e /dev/shm/sem.${semaphore#/} && -e /dev/shm/${memory#/} ]]; then return 0; fi
    unset FAKETIME_SHARED
  fi
  [[ -n $library ]] || return 0
  for try in $(seq 50); do
    # shellcheck disable=SC2016
    coproc faketime_holder {
      exec env -u FAKETIME_SHARED LD_PRELOAD="$library" FAKETIME=+0 sh -c '
        printf "%s\n" "${FAKETIME_SHARED:-}"
        while read -r _; do :; done
        [ -z "${FAKETIME_SHARED:-}" ] || { set -- $FAKETIME_SHARED; rm -f "/dev/shm/sem.${1#/}" "/dev/shm/${2#/}"; }'
    }
    local from=${faketime_holder[0]} to=${faketime_holder[1]} holder=$faketime_holder_PID
    pair=
    read -r -t 20 pair <&"$from" || true
    if [[ -n $pair ]]; then
      export FAKETIME_SHARED=$pair
      return 0
    fi
    eval "exec $to>&- $from<&-"
    wait "$holder" 2>/dev/null || true
  done
  echo "libfaketime made no shared memory in $try tries" >&2
  return 1
}
