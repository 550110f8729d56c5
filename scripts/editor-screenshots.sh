#!/usr/bin/env bash
# Opens the Standalone application in a virtual X display and takes three
# screenshots of its window: at the default size, after a scripted drag up
# on the drive knob (the output knob follows it while the link is on), and
# after dragging the resizer corner as far as it goes (the full size).
#
#   bash scripts/editor-screenshots.sh [output folder]
#
# Needs xvfb, xdotool and imagemagick. The application runs with a fresh,
# temporary home folder. It keeps its size in the editor settings file; for
# the default size no stored size may exist there (run as root, that file is
# /var/.Zentrile/Zentrile.settings, else ~/.Zentrile/Zentrile.settings).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
app="$root/build/Zentrile_artefacts/Release/Standalone/Zentrile"
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)

if [[ -z "${ZENTRILE_IN_XVFB:-}" ]]; then
    ZENTRILE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 2800x1800x24" bash "$0" "$out"
fi

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
HOME="$home" "$app" > "$out/standalone.log" 2>&1 &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zentrile$' | head -1)
xdotool windowmove --sync "$window" 0 0
sleep 2

# The editor fills the window below the title and notice bars, inside a
# border as wide at the bottom as at the sides.
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1"; }
editor_width=891
editor_height=516
border=$(( (WIDTH - editor_width) / 2 ))
editor_x=$(( X + border ))
editor_y=$(( Y + HEIGHT - editor_height - border ))
shot editor-default.png

# The drive knob's centre in design units is (1276, 428); the window shows
# the design space at 891 / 2548.
drive_x=$(( editor_x + 1276 * editor_width / 2548 ))
drive_y=$(( editor_y + 428 * editor_width / 2548 ))
xdotool mousemove --sync "$drive_x" "$drive_y" mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove --sync "$drive_x" $(( drive_y - 8 * step ))
    sleep 0.05
done
xdotool mouseup 1
sleep 1
shot editor-after-drive-drag.png

# Drag the resizer corner far beyond the largest size.
corner_x=$(( editor_x + editor_width - 4 ))
corner_y=$(( editor_y + editor_height - 4 ))
xdotool mousemove --sync "$corner_x" "$corner_y" mousedown 1
for step in $(seq 1 10); do
    xdotool mousemove --sync $(( corner_x + 200 * step )) $(( corner_y + 120 * step ))
    sleep 0.05
done
xdotool mouseup 1
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
shot editor-full.png

echo "window at full size: ${WIDTH} x ${HEIGHT}"
ls -1 "$out"/*.png
