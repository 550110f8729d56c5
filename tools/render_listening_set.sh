#!/usr/bin/env bash
# Renders the demo clip through every Boost position at the default settings
# and keeps the results as small Ogg Vorbis files under docs/listening/, with
# their measured levels. Needs a build (scripts/build.sh) and sox.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}
out_dir=$root/docs/listening
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The plug-in writes its model files into Documents: keep them out of the
# user's own folder.
export HOME=$work/home
mkdir -p "$HOME/Documents" "$out_dir"

"$build_dir/tools/zentrile-demo-clip" "$work/dry.wav" --seconds 6 >/dev/null
sox "$work/dry.wav" -C 4 "$out_dir/dry.ogg"

levels=$out_dir/levels.md
{
    echo "| file | Boost position | RMS (dBFS) | peak (dBFS) |"
    echo "|---|---|---|---|"
    stats=$(sox "$work/dry.wav" -n stats 2>&1)
    echo "| dry.ogg | (the dry clip) | $(awk '/RMS lev dB/ {print $4}' <<<"$stats") | $(awk '/Pk lev dB/ {print $4}' <<<"$stats") |"
    for boost in 0 1 2 3 4; do
        position=$((boost + 1))
        "$build_dir/tools/zentrile-host" render "$work/dry.wav" "$work/boost$position.wav" --set boostKnob=$boost >/dev/null 2>&1
        sox "$work/boost$position.wav" -C 4 "$out_dir/boost-$position.ogg"
        stats=$(sox "$work/boost$position.wav" -n stats 2>&1)
        echo "| boost-$position.ogg | $position | $(awk '/RMS lev dB/ {print $4}' <<<"$stats") | $(awk '/Pk lev dB/ {print $4}' <<<"$stats") |"
    done
} >"$levels"
cat "$levels"
