# The bounded fuzz run: the readers of outside data built with the address and
# undefined-behaviour sanitizers in build-fuzz, fed seeded mutants. Sourced by test.sh.
# Usage: orv_fuzz_run [orv_fuzz options]

orv_fuzz_run() {
  local dir="$ORV_ROOT/build-fuzz"
  cmake -S "$ORV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_FUZZ=ON \
    -DORV_SANITIZE=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null &&
    cmake --build "$dir" --target orv_fuzz -j "$(nproc)" || return 1
  # Leaks at exit are the libraries' own start-up allocations, not faults of a reader.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/fuzz/orv_fuzz" --crash-dir "$dir/crashes" "$@"
}
