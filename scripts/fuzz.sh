#!/usr/bin/env bash
# Runs every libFuzzer target of the AddressSanitizer build (scripts/
# sanitizers.sh builds them) for a while each, on a copy of its committed
# seed corpus, as many at once as there are cores. A target that finds
# something fails the run; its input is kept under fuzz-findings/.
#   fuzz.sh [seconds per target, default 60]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
asan_dir=${ZENTRILE_ASAN_BUILD_DIR:-$root/build-asan}
seconds=${1:-60}
findings=$root/fuzz-findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
export ASAN_SYMBOLIZER_PATH=$symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mapfile -t targets < <(find "$asan_dir" -type f -executable -name 'fuzz_*' | sort)
if [ ${#targets[@]} -eq 0 ]; then
    echo "No fuzz targets in $asan_dir" >&2
    exit 1
fi

run_one() {
    local target=$1 seconds=$2 work=$3 findings=$4 root=$5
    local name
    name=$(basename "$target")
    local corpus=$work/$name
    mkdir -p "$corpus" "$findings/$name"
    cp -r "$root/tests/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name/" "$corpus" >"$work/$name.log" 2>&1; then
        local runs
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo '?')
        echo "$name: ${runs} executions in ${seconds} s, no finding"
        rmdir "$findings/$name" 2>/dev/null || true
    else
        echo "$name: FOUND A FAULT (input kept in $findings/$name/)"
        tail -n 60 "$work/$name.log"
        return 1
    fi
}
export -f run_one

printf '%s\n' "${targets[@]}" |
    xargs -P "$(nproc)" -I {} bash -c 'run_one "$@"' _ {} "$seconds" "$work" "$findings" "$root"
rmdir "$findings" 2>/dev/null || true
