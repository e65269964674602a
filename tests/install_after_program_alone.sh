#!/usr/bin/env bash
# A build of the program alone, as make run builds it, can be installed: the compressed manual page
# and changelog are made with the program. Removes them from the build, builds the target
# telmony alone, and installs into a fresh prefix as install_prefix.sh does.
#   install_after_program_alone.sh <cmake> <build dir>
set -uo pipefail
cmake=$1
build_dir=$2

rm -rf "$build_dir/gz"
if ! out=$("$cmake" --build "$build_dir" --target telmony 2>&1); then
  echo "building the target telmony failed:"; echo "$out"; exit 1
fi
exec bash "$(dirname "$0")/install_prefix.sh" "$cmake" "$build_dir"
