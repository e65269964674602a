# Sourced by the tests that run telmony under Debian's libfaketime. A build with the sanitizers
# does not start under it: the library's wrappers of the clock's calls and the sanitizers' runtime
# wait for each other, and the run hangs. Such a build is not tried.
#   skip_if_sanitized <telmony>    exits with 77 (skipped), after saying why, for a sanitized build
skip_if_sanitized() {
  if grep -qa __asan_init "$1"; then
    echo "telmony is built with the sanitizers, which do not start under libfaketime: not tried"
    exit 77
  fi
}
