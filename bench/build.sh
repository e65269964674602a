# Sourced by the whole-program scripts: builds telmony and the input generator into $build (made
# with the build type of make, RelWithDebInfo, the first time), and sets $telmony (or the binary
# that TELMONY names) and $input. Needs $root and $build.
if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELMONY_BENCH=ON -DTELMONY_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target telmony telmony_bench_input >/dev/null
telmony=$(realpath "${TELMONY:-$build/telmony}")
input=$build/bench/telmony_bench_input
