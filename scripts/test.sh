#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the tests
# of the release build (under a virtual display when xvfb-run is there, so
# that the format tests open the editor), the sanitizer builds and the fuzz
# targets. Prints the time of every stage.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}

# Besides the time on the clock, each stage's processor time (user and
# system, of all its processes): on a shared machine it tells better what the
# stage costs. `times` must run in this shell; in a command substitution it
# would report only the subshell's own children.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
recorded_processor_seconds() {
    tail -n 1 "$times_file" | awk '{ total = 0
        for (i = 1; i <= NF; ++i) { split($i, part, "m"); total += part[1] * 60 + part[2] }
        printf "%d", total }'
}

timings=()
stage() {
    local name=$1
    shift
    local start=$SECONDS processor_start line
    times >"$times_file"
    processor_start=$(recorded_processor_seconds)
    echo "=== $name" >&2
    "$@"
    times >"$times_file"
    line=$(printf '%5d s  (%5d s processor time)  %s' $((SECONDS - start)) \
        $(($(recorded_processor_seconds) - processor_start)) "$name")
    timings+=("$line")
    echo "=== $line" >&2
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
stage "format check" "$root/scripts/check-format.sh"
stage "build" "$root/scripts/build.sh"
stage "tests" run_tests
stage "sanitizer builds and tests" "$root/scripts/sanitizers.sh"
stage "fuzzing" "$root/scripts/fuzz.sh"

echo "Stage times:"
printf '%s\n' "${timings[@]}"
printf '%5d s  total\n' $((SECONDS - total_start))
