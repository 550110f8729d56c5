#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, Audio Unit stand-in,
# command-line tools, tests and benchmarks) into build/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
