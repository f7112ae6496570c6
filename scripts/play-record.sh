#!/usr/bin/env bash
# Starts the optimised game (build/release, as scripts/dev.sh run builds it) on an Xvfb screen
# of its own, on new drive folders prepared as dev.sh run prepares them, and records its window
# with ffmpeg, so that what a player sees can be looked at frame by frame. Drive it from another
# shell with xdotool on the printed DISPLAY, e.g. `DISPLAY=:57 xdotool key 5` for a coin (keys
# in the README); extract frames with `ffmpeg -i OUT.mp4 -vf fps=25 f_%04d.png`.
#
#   scripts/play-record.sh OUT.mp4 [SECONDS] [FPS] [game arguments, e.g. --test-menu]
#
# SECONDS defaults to 120, FPS to 25; DISPLAY_NUMBER (default 57) picks the Xvfb screen. Needs
# Xvfb, xdotool and ffmpeg. The game may draw fewer frames than FPS on a busy machine: count the
# distinct ones (ffmpeg's framemd5) before reading timing from a recording.
set -euo pipefail
if [ $# -lt 1 ]; then
    sed -n '8,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
out=$1
seconds=${2:-120}
fps=${3:-25}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game_bin=$here/build/release/bin/dorvanex
[ -x "$game_bin" ] || { echo "build the game first: scripts/dev.sh run (or cmake --build build/release)" >&2; exit 1; }
for tool in Xvfb xdotool ffmpeg; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xvfb xdotool ffmpeg)" >&2; exit 1; }
done

screen=:${DISPLAY_NUMBER:-57}
scratch=$(mktemp -d)
xvfb=""
game=""
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/run" "$scratch/config" "$scratch/state"
chmod 700 "$scratch/run"
# Settings with the clock marked set, so that the game reaches the attract loop.
for d in e f; do
    mkdir -p "$scratch/$d/SPORTS_OPTION"
    "$here/build/release/bin/zqopdata" --settings --set 32=1 "$scratch/$d/SPORTS_OPTION/testmode.dat"
done
Xvfb "$screen" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
(cd "$here" && exec env DISPLAY="$screen" DORVANEX_DRIVE_E="$scratch/e" DORVANEX_DRIVE_F="$scratch/f" \
    XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
    SDL_AUDIODRIVER=dummy "$game_bin" "$@") >"$scratch/game.log" 2>&1 &
game=$!
window=""
for _ in $(seq 100); do
    window=$(DISPLAY=$screen xdotool search --name dorvanex 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || { echo "the game ended; its output:" >&2; tail -n 20 "$scratch/game.log" >&2; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "no game window on $screen" >&2; exit 1; }
eval "$(DISPLAY=$screen xdotool getwindowgeometry --shell "$window")"
echo "DISPLAY=$screen window ${WIDTH}x${HEIGHT} at $X,$Y: recording $seconds s at $fps fps to $out"
ffmpeg -loglevel error -y -f x11grab -framerate "$fps" -video_size "${WIDTH}x${HEIGHT}" \
    -i "$screen+$X,$Y" -t "$seconds" -c:v libx264 -preset ultrafast -crf 18 "$out"
