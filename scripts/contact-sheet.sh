#!/usr/bin/env bash
# The contact sheet of an event: its attract demo's recorded input replayed (single or battle)
# and one picture every half second in one PNG, each labelled with its frame and the athletes'
# states, so that a person sees a whole event at once.
#
#   scripts/contact-sheet.sh EVENT [single|battle] [OUT.png]
#
# EVENT is 0..9 (100 m, 110 m hurdles, long jump, javelin, boxing, clay shooting, pole vault,
# weight lifting, table tennis, fencing); OUT defaults to contact-EVENT-MODE.png. It uses the
# test build of scripts/dev.sh (build/asan), building the view test program when missing;
# BUILD_DIR picks another build folder with tests on.
set -euo pipefail

if [ $# -lt 1 ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
event=$1
mode=${2:-single}
case "$mode" in
single) mode_number=0 ;;
battle) mode_number=1 ;;
*)
    echo "mode is single or battle, not $mode" >&2
    exit 2
    ;;
esac
out=${3:-contact-$event-$mode.png}
case "$out" in
/*) ;;
*) out="$PWD/$out" ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/asan}
if [ ! -x "$build/bin/test_dorvanex_view" ] && [ ! -x "$build/tests/test_dorvanex_view" ]; then
    cmake --build "$build" --target test_dorvanex_view
fi
program=$build/bin/test_dorvanex_view
[ -x "$program" ] || program=$build/tests/test_dorvanex_view

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZQ_TEST_SOURCE_DIR=$root \
    ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 \
    ZQ_SHEET_EVENT=$event ZQ_SHEET_MODE=$mode_number ZQ_SHEET_OUT=$out \
    "$program" --gtest_also_run_disabled_tests --gtest_filter=ContactSheet.DISABLED_Write
echo "$out"
