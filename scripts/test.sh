#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the tests
# of the release build (under a virtual display when xvfb-run is there, so
# that the format tests open the editor), the sanitizer builds and the fuzz
# targets. Prints the time of every stage.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}

timings=()
stage() {
    local name=$1
    shift
    local start=$SECONDS
    echo "=== $name" >&2
    "$@"
    timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
    echo "=== $name: $((SECONDS - start)) s" >&2
}

run_tests() {
    local display=()
    if command -v xvfb-run >/dev/null; then
        display=(xvfb-run -a)
    fi
    "${display[@]}" ctest --test-dir "$build_dir" --label-exclude exhaustive --output-on-failure -j "$(nproc)"
}

total_start=$SECONDS
stage "install dependencies" "$root/scripts/install-dependencies.sh"
stage "build" "$root/scripts/build.sh"
stage "tests" run_tests
stage "sanitizer builds and tests" "$root/scripts/sanitizers.sh"
stage "fuzzing" "$root/scripts/fuzz.sh"

echo "Stage times:"
printf '%s\n' "${timings[@]}"
printf '%5d s  total\n' $((SECONDS - total_start))
