#!/usr/bin/env bash
# The events' differential trace: every event in both modes played with random input in four
# styles and five seeds, each seed its own setup (characters, level, tickets, events played,
# fixed or drawn frame times), each event's attract demo twice, and in the style "wins" play
# to win (a winning script, a hook that aims or the demo's recording played as a game), five
# seeds, last in each file (520 runs,
# tests/dorvanex/events/EventTrace.cpp), written as one file per event and mode
# (OUT_DIR/EVENT-MODE.txt): the director's and the athletes' state changes, the sounds requested,
# the lamps, the heads-up's layers drawn, every ten frames the game generator's state, the
# athletes' and key items' positions and the layers' places, and each run's whole outcome. A
# change meant to keep the events' behaviour must keep the traces byte for byte:
#
#   scripts/event-trace.sh OUT_DIR [EVENT ...]
#   diff -r BEFORE_DIR AFTER_DIR
#
# EVENT (0..9) limits the runs to those events. It builds event_trace in build/trace (optimised,
# tests on, no sanitizers; BUILD_DIR picks another build folder with tests on) and plays the runs
# JOBS at a time (default: the processors), one process per event, mode and style.
set -euo pipefail

if [ $# -lt 1 ]; then
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
out=$1
shift
events=("$@")
[ ${#events[@]} -gt 0 ] || events=(0 1 2 3 4 5 6 7 8 9)
for e in "${events[@]}"; do
    case "$e" in
    [0-9]) ;;
    *)
        echo "an event is 0..9, not $e" >&2
        exit 2
        ;;
    esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/trace}
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=ON \
        -DZQ_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target event_trace >/dev/null
program=$build/bin/event_trace

mkdir -p "$out"
parts=$(mktemp -d)
trap 'rm -rf "$parts"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_DISABLE_UDEV=1 \
    SDL_JOYSTICK_HIDAPI=0 ZQ_TEST_SOURCE_DIR=$root ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0
# The styles of a mode: the attract demo plays single mode only.
styles_of() {
    if [ "$1" = 0 ]; then
        echo idle taps mash holds demo wins
    else
        echo idle taps mash holds wins
    fi
}
list=()
for e in "${events[@]}"; do
    for m in 0 1; do
        for s in $(styles_of "$m"); do
            list+=("$e/$m/$s")
        done
    done
done
# Each part's trace and the game's own messages; a part that fails leaves its name in failed.
# shellcheck disable=SC2016 # the part's own shell expands its arguments
printf '%s\n' "${list[@]}" |
    xargs -P "$jobs" -I{} sh -c \
        'n=$(echo "$1" | tr / -); "$2" "$1" >"$3/$n.txt" 2>"$3/$n.log" || echo "$1" >>"$3/failed"' \
        _ {} "$program" "$parts"
if [ -f "$parts/failed" ]; then
    while read -r run; do
        n=$(echo "$run" | tr / -)
        echo "event-trace: $run failed; the end of its output:" >&2
        tail -n 20 "$parts/$n.log" >&2
    done <"$parts/failed"
    exit 1
fi
for e in "${events[@]}"; do
    for m in 0 1; do
        for s in $(styles_of "$m"); do
            cat "$parts/$e-$m-$s.txt"
        done >"$out/$e-$m.txt"
    done
done
runs=$(cat "$out"/*.txt | grep -c '^run event')
echo "event-trace: $runs runs in $out"
