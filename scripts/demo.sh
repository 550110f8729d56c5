#!/usr/bin/env bash
# Installs what is missing, builds, makes a short plucked-string demo clip and
# renders it through the plug-in at its default settings.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ZENTRILE_BUILD_DIR:-$root/build}
out_dir=$root/demo

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"

mkdir -p "$out_dir"
"$build_dir/tools/zentrile-demo-clip" "$out_dir/demo-clip.wav"
"$build_dir/tools/zentrile-host" render "$out_dir/demo-clip.wav" "$out_dir/demo-clip-zentrile.wav"

echo "Dry clip:         $out_dir/demo-clip.wav"
echo "Through Zentrile: $out_dir/demo-clip-zentrile.wav"
