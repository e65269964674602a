# Sourced by the tests that run telmony under Debian's libfaketime.
#   faketime_lib                   the library, empty where it is not installed
#   faketime_mt_lib                its build for programs of several threads, empty likewise
#   skip_if_sanitized <telmony>    exits with 77 (skipped), after saying why, for a build with the
#                                  sanitizers: it does not start under the library, whose wrappers of
#                                  the clock's calls and the sanitizers' runtime wait for each other
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1 || true)
faketime_mt_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1 || true)
skip_if_sanitized() {
  if grep -qa __asan_init "$1"; then
    echo "telmony is built with the sanitizers, which do not start under libfaketime: not tried"
    exit 77
  fi
}
