#!/usr/bin/env bash
# Builds telmony with g++ and clang++ at every CMake build type, warnings as errors, and fails at
# the first warning. Each build goes to a directory of its own under build-warnings/.
#   scripts/check_warnings.sh            the program and its core library
#   scripts/check_warnings.sh --tests    the unit tests as well
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(--target telmony)
tests=OFF
if [[ ${1:-} == --tests ]]; then targets=(); tests=ON; fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs=$(nproc 2>/dev/null || echo 2)

for compiler in g++ clang++; do
  for type in Debug Release RelWithDebInfo MinSizeRel; do
    dir=build-warnings/$compiler-$type
    echo "== $compiler $type"
    # A directory configured before keeps its generator.
    given=("${generator[@]}")
    [[ -f $dir/CMakeCache.txt ]] && given=()
    cmake -S . -B "$dir" "${given[@]}" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
      -DTELMONY_WERROR=ON -DTELMONY_TESTS=$tests >/dev/null
    cmake --build "$dir" -j "$jobs" "${targets[@]}"
  done
done
echo "no warnings"
