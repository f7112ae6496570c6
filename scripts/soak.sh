#!/usr/bin/env bash
# Long run of the optimised game under Xvfb, for heap growth: the game runs its chapters on its
# own, a coin goes in every 20 s and player 1's first button every 7 s, and the resident set is
# sampled every 10 s. With HEAPTRACK=1 the game runs under heaptrack and the heap is read from
# its record afterwards.
#   scripts/soak.sh [MINUTES] [BUILD_DIR]     (defaults: 30, build/release)
# Writes OUT (default build/soak): rss.csv (seconds, resident kB), game.log, and with
# heaptrack its record and heap.txt; prints the resident set after start-up and at the end.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
minutes=${1:-30}
build=${2:-$here/build/release}
out=${OUT:-$here/build/soak}
game=$build/bin/dorvanex
[ -x "$game" ] || { echo "soak.sh: build $game first" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "soak.sh: $tool is missing" >&2; exit 2; }
done

rm -rf "$out"
mkdir -p "$out/e" "$out/f" "$out/config" "$out/state"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
sleep 2
kill -0 "$xvfb" 2>/dev/null || { echo "soak.sh: Xvfb did not start" >&2; exit 1; }

export DISPLAY=$display SDL_AUDIODRIVER=dummy
export DORVANEX_DRIVE_E=$out/e DORVANEX_DRIVE_F=$out/f
export XDG_CONFIG_HOME=$out/config XDG_STATE_HOME=$out/state
unset SDL_VIDEODRIVER
if [ "${HEAPTRACK:-0}" = 1 ]; then
    heaptrack -o "$out/heaptrack" "$game" >"$out/game.log" 2>&1 &
else
    "$game" >"$out/game.log" 2>&1 &
fi
launcher=$!
game_pid=$launcher
# Under heaptrack the game is a child of the launcher script.
for _ in $(seq 100); do
    pid=$(pgrep -P "$launcher" -x dorvanex || true)
    [ -z "$pid" ] && [ "${HEAPTRACK:-0}" != 1 ] && pid=$launcher
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "soak.sh: the game did not start" >&2; exit 1; }

echo "seconds,rss_kb" >"$out/rss.csv"
start=$(date +%s)
end=$((start + minutes * 60))
window=
while [ "$(date +%s)" -lt "$end" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "soak.sh: the game ended early" >&2; tail "$out/game.log" >&2; exit 1; }
    now=$(($(date +%s) - start))
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    echo "$now,$rss" >>"$out/rss.csv"
    if [ -z "$window" ]; then
        window=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    fi
    if [ -n "$window" ]; then
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        # One coin every other sample, player 1's button every sample but the coin's.
        if [ $((now / 10 % 2)) -eq 0 ]; then
            xdotool key 5 2>/dev/null || true
        else
            xdotool key c 2>/dev/null || true
        fi
    fi
    sleep 10
done
kill -INT "$pid" 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
game_pid=

awk -F, 'NR == 2 {next} NR > 1 && $1 >= 120 && !a {a = $2; at = $1} NR > 1 {z = $2; zt = $1; if ($2 > m) m = $2}
    END {printf "resident set: %d kB at %d s (after start-up), %d kB at %d s, peak %d kB\n", a, at, z, zt, m}' \
    "$out/rss.csv"
if [ "${HEAPTRACK:-0}" = 1 ]; then
    record=$(ls "$out"/heaptrack*.zst "$out"/heaptrack*.gz 2>/dev/null | head -1 || true)
    if [ -n "$record" ]; then
        heaptrack_print -f "$record" -M "$out/heap.massif" >"$out/heap.txt" 2>&1 || true
        grep -E '^(peak heap|total memory leaked|calls to allocation)' "$out/heap.txt" || true
    fi
fi
