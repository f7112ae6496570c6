#!/usr/bin/env bash
# One entry for setting up, building and running on Debian 12.
#   scripts/dev.sh run    install what is missing, build optimised, start the game; drives that
#                         hold no settings yet get settings with the clock marked set, so the
#                         first start reaches the attract loop
#   scripts/dev.sh run --fresh-cabinet   the same on the drives as they are: a new cabinet stops
#                         on the unset clock until the operator sets it
#   scripts/dev.sh test   install what is missing, build with ASan+UBSan, run every test
#   scripts/dev.sh tsan   the same with ThreadSanitizer (build/tsan), without the fuzz targets
#   scripts/dev.sh ranking  build optimised, start the local ranking server and the game with
#                           network ranking on, on drive folders of their own (build/ranking)
#   scripts/dev.sh start-check  build as run does, start that game headless on new drive folders
#                           prepared as run prepares them, wait until it reaches the attract
#                           loop, end it with SIGTERM and expect exit code 0 (CI runs it)
# Arguments after test or tsan go to ctest: -R zq_thread runs test_zq_thread.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

mode=${1:-}
case "$mode" in
    run|test|tsan|ranking|start-check) shift ;;
    *) echo "usage: scripts/dev.sh run [--fresh-cabinet]|test|tsan|ranking|start-check [args]" >&2; exit 2 ;;
esac
fresh=0
if [ "$mode" = run ] && [ "${1:-}" = --fresh-cabinet ]; then
    fresh=1
    shift
fi

# Install the missing packages only; a warm machine pays one dpkg query.
mapfile -t pkgs < <(grep -vE '^\s*(#|$)' scripts/packages.txt)
missing=()
for p in "${pkgs[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Lets ccache keep the files that use the precompiled headers and the headers the build
    # writes just before their users compile (the test programs' unity includes).
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi
jobs=$(nproc)

# The processors this script may use (its affinity) that the rest of the machine leaves idle,
# measured over two seconds once the build is done: ctest runs that many test programs at once,
# so that a busy machine is not handed a sanitizer program per core on top of its own work. At
# least two (or the one processor there is) keep the suite moving on a machine that stays busy:
# there a test's speed is set by the other work, not by how many of ours run beside it, and each
# entry is short enough to finish within its time limit at a fifth of a core. ctest's own
# --test-load reads the whole machine's load average and would wait forever for a machine that
# stays busy, or for cores outside the affinity.
free_cpus() {
    local allowed
    allowed=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
    snapshot() {
        awk -v list="$allowed" '
            BEGIN {
                n = split(list, ranges, ",")
                for (i = 1; i <= n; i++) {
                    if (split(ranges[i], ends, "-") == 2) {
                        for (c = ends[1]; c <= ends[2]; c++) { mine["cpu" c] = 1 }
                    } else {
                        mine["cpu" ranges[i]] = 1
                    }
                }
            }
            ($1 in mine) { idle += $5 + $6; for (i = 2; i <= NF; i++) { total += $i } }
            END { print idle, total }' /proc/stat
    }
    local idle1 total1 idle2 total2
    read -r idle1 total1 < <(snapshot)
    sleep 2
    read -r idle2 total2 < <(snapshot)
    local span=$((total2 - total1))
    [ "$span" -gt 0 ] || { echo "$jobs"; return; }
    local free=$((((idle2 - idle1) * jobs * 2 + span) / (span * 2)))
    local least=$((jobs < 2 ? jobs : 2))
    [ "$free" -ge "$least" ] || free=$least
    [ "$free" -le "$jobs" ] || free=$jobs
    echo "$free"
}

clang=()
if command -v clang++ >/dev/null 2>&1; then
    clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

# Settings with the clock marked set (setting 32) on a drive folder, as the operator would write
# them after a new cabinet's first start: folder, name given by the environment (empty: the
# game's default folder, made when missing; a named folder that is missing stands for a dead disk
# and is left alone).
prepare_drive() {
    [ -z "$2" ] || [ -d "$1" ] || return 0
    mkdir -p "$1/SPORTS_OPTION"
    build/release/bin/zqopdata --settings --set 32=1 "$1/SPORTS_OPTION/testmode.dat"
}

build_release() {
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF "${launcher[@]}"
    cmake --build build/release -j "$jobs"
}

if [ "$mode" = start-check ]; then
    if ! build_release; then
        echo "start-check: the optimised build (build/release) failed; the compiler's error is above" >&2
        exit 1
    fi
    # New drive folders, settings and state of its own, so that neither a developer's drives nor
    # a running game (the single-instance lock lives in XDG_RUNTIME_DIR) change the outcome.
    scratch=$(mktemp -d)
    game=""
    cleanup() {
        [ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true
        rm -rf "$scratch"
    }
    trap cleanup EXIT
    mkdir -p "$scratch/e" "$scratch/f" "$scratch/run" "$scratch/config" "$scratch/state"
    chmod 700 "$scratch/run"
    prepare_drive "$scratch/e" named
    prepare_drive "$scratch/f" named
    log="$scratch/game.log"
    env DORVANEX_DRIVE_E="$scratch/e" DORVANEX_DRIVE_F="$scratch/f" XDG_RUNTIME_DIR="$scratch/run" \
        XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bin/dorvanex "$@" \
        >"$log" 2>&1 &
    game=$!
    # The attract loop is chapter 4: the game says so on standard error when it starts.
    limit=${START_CHECK_SECONDS:-300}
    reached=0
    for _ in $(seq $((limit * 10))); do
        if grep -q "^chapter 4 starts$" "$log"; then
            reached=1
            break
        fi
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$reached" -eq 0 ]; then
        if kill -0 "$game" 2>/dev/null; then
            echo "start-check: the game did not reach the attract loop within $limit s; its output:" >&2
        else
            code=0
            wait "$game" || code=$?
            game=""
            echo "start-check: the game exited with code $code before it reached the attract loop; its output:" >&2
        fi
        tail -n 40 "$log" >&2
        exit 1
    fi
    kill -TERM "$game"
    code=0
    wait "$game" || code=$?
    game=""
    if [ "$code" -ne 0 ]; then
        echo "start-check: the game ended with code $code on SIGTERM, not 0; its output:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
    echo "start-check: the optimised game reached the attract loop and ended with 0 on SIGTERM"
    exit 0
fi

if [ "$mode" = run ] || [ "$mode" = ranking ]; then
    build_release
    if [ "$mode" = run ] && [ "$fresh" -eq 0 ]; then
        # A desktop's clock is right: drives without settings get them with the clock marked set
        # (setting 32), as the operator would after a new cabinet's first start. The game's own
        # default drive folders are used unless DORVANEX_DRIVE_E/_F name others; a named folder
        # that is missing stands for a dead disk and is left alone.
        state_home=${XDG_STATE_HOME:-$HOME/.local/state}
        drive_e=${DORVANEX_DRIVE_E:-$state_home/dorvanex/e}
        drive_f=${DORVANEX_DRIVE_F:-$state_home/dorvanex/f}
        if [ ! -f "$drive_e/SPORTS_OPTION/testmode.dat" ] &&
            [ ! -f "$drive_f/SPORTS_OPTION/testmode.dat" ]; then
            prepare_drive "$drive_e" "${DORVANEX_DRIVE_E:-}"
            prepare_drive "$drive_f" "${DORVANEX_DRIVE_F:-}"
            echo "dev.sh: new drives got settings with the clock set" \
                "(scripts/dev.sh run --fresh-cabinet starts as a new cabinet)" >&2
        fi
    fi
    if [ "$mode" = ranking ]; then
        # Drives of their own, with network ranking (setting 16) on, and the local server.
        state="$here/build/ranking"
        for d in e f; do
            mkdir -p "$state/drive_$d/SPORTS_OPTION"
            [ -f "$state/drive_$d/SPORTS_OPTION/testmode.dat" ] ||
                build/release/bin/zqopdata --settings --set 16=1 \
                    "$state/drive_$d/SPORTS_OPTION/testmode.dat"
        done
        export DORVANEX_DRIVE_E="$state/drive_e" DORVANEX_DRIVE_F="$state/drive_f"
        # The development client certificate, named so: the server trusts exactly it.
        build/release/bin/zqrankserver --state "$state/server" \
            --client-cert "$here/tests/data/dorvanex/devcert/dev_client_cert.pem" \
            >"$state/server.env" &
        server=$!
        trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
        for _ in $(seq 100); do
            [ "$(grep -c = "$state/server.env" 2>/dev/null)" -ge 3 ] && break
            kill -0 "$server" 2>/dev/null || { echo "dev.sh: the ranking server did not start" >&2; exit 1; }
            sleep 0.1
        done
        while IFS= read -r line; do
            export "${line?}"
        done <"$state/server.env"
        cat "$state/server.env"
    fi
    # Without a sound card or sound server the game cannot start its sound engine: play into
    # SDL's silent driver instead, and say so.
    if [ -z "${SDL_AUDIODRIVER:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 &&
        [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] &&
        [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" ]; then
        echo "dev.sh: no sound device found; running with SDL_AUDIODRIVER=dummy (silent)" >&2
        export SDL_AUDIODRIVER=dummy
    fi
    if [ "$mode" = ranking ]; then
        build/release/bin/dorvanex "$@"
        exit $?
    fi
    exec build/release/bin/dorvanex "$@"
elif [ "$mode" = test ]; then
    # The tests in build/asan; the fuzz targets (they need clang) in build/fuzz, a sanitizer
    # build of their own: the coverage the fuzzer steers by makes every instrumented library
    # slower, and the tests that play whole events run about a quarter faster without it. There
    # only the targets and the writers of their seeds are built.
    # The benchmarks are built by the ThreadSanitizer build (CI) and the optimised one, not here.
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_TESTS=ON \
        -DZQ_BENCH=OFF -DZQ_FUZZ=OFF "${clang[@]}" "${launcher[@]}"
    cmake --build build/asan -j "$jobs"
    suites=(build/asan)
    if [ ${#clang[@]} -gt 0 ]; then
        cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_TESTS=ON \
            -DZQ_BENCH=OFF -DZQ_FUZZ=ON "${clang[@]}" "${launcher[@]}"
        cmake --build build/fuzz -j "$jobs" --target zq_fuzz_targets
        suites+=(build/fuzz)
    fi
    test_jobs=$(free_cpus)
    echo "dev.sh: $test_jobs of $jobs processors are free: running $test_jobs test programs at once"
    # Each build's tests that the arguments select (build/fuzz: its fuzz targets only); a filter
    # that matches no test in either fails rather than passing with nothing run.
    selected() {
        local labels=()
        [ "$1" = build/asan ] || labels=(-L fuzz)
        (cd "$1" && ctest -N "${labels[@]}" "${@:2}" | awk '/^Total Tests:/ { print $3 }')
    }
    matched=0
    for suite in "${suites[@]}"; do
        matched=$((matched + $(selected "$suite" "$@")))
    done
    if [ "$matched" -eq 0 ]; then
        echo "dev.sh: no test matches: $*" >&2
        exit 8
    fi
    # The test phase's wall and processor time (its test programs' too), the figures the README
    # keeps for two cores.
    TIMEFORMAT="dev.sh: the test phase took %R s, processor time %U s user and %S s system"
    time for suite in "${suites[@]}"; do
        [ "$(selected "$suite" "$@")" -gt 0 ] || continue
        labels=()
        [ "$suite" = build/asan ] || labels=(-L fuzz)
        (cd "$suite" && ctest --output-on-failure -j "$test_jobs" --timeout 300 "${labels[@]}" "$@")
    done
else
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_TSAN=ON -DZQ_TESTS=ON \
        "${clang[@]}" "${launcher[@]}"
    cmake --build build/tsan -j "$jobs"
    cd build/tsan
    test_jobs=$(free_cpus)
    echo "dev.sh: $test_jobs of $jobs processors are free: running $test_jobs test programs at once"
    ctest --output-on-failure --no-tests=error -j "$test_jobs" --timeout 300 "$@"
fi
