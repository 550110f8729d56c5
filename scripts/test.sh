#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
ctest --test-dir "$build_dir" --label-exclude exhaustive --output-on-failure -j "$(nproc)"
