#!/usr/bin/env bash
# The sanitizer builds, with clang, each in its own build directory:
#  - build-asan: AddressSanitizer and UndefinedBehaviorSanitizer. Builds
#    everything but the plug-in formats, the fuzz targets among it (scripts/
#    fuzz.sh runs those), and runs the test suite, which must pass with no
#    finding and no leak.
#  - build-tsan: ThreadSanitizer, for the concurrency tests alone.
# Both run the concurrency tests' hammer test for ZENTRILE_HAMMER_SECONDS
# (20 by default), and both run under a virtual display when xvfb-run is
# there, so that the hammer test opens the editor as a window.
# No benchmarks; the exhaustive sweep is built but not run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
asan_dir=${ZENTRILE_ASAN_BUILD_DIR:-$root/build-asan}
tsan_dir=${ZENTRILE_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=$(nproc)

# Line tables only: enough for symbolised reports, and much quicker to build.
configure() {
    local dir=$1 sanitizers=$2
    cmake -S "$root" -B "$dir" -G Ninja \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
        -DZENTRILE_SANITIZERS="$sanitizers" \
        -DZENTRILE_BUILD_BENCHMARKS=OFF >/dev/null
}

symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
export ASAN_SYMBOLIZER_PATH=$symbolizer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 external_symbolizer_path=$symbolizer"
export ZENTRILE_HAMMER_SECONDS=${ZENTRILE_HAMMER_SECONDS:-20}

display=()
if command -v xvfb-run >/dev/null; then
    display=(xvfb-run -a)
fi

echo "--- AddressSanitizer and UndefinedBehaviorSanitizer" >&2
configure "$asan_dir" address,undefined
cmake --build "$asan_dir" -j "$jobs"
"${display[@]}" ctest --test-dir "$asan_dir" --label-exclude exhaustive --output-on-failure -j "$jobs"

echo "--- ThreadSanitizer" >&2
configure "$tsan_dir" thread
cmake --build "$tsan_dir" -j "$jobs" --target ZentrileConcurrencyTests
"${display[@]}" "$tsan_dir/tests/concurrency/ZentrileConcurrencyTests"
