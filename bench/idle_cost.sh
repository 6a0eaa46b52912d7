#!/usr/bin/env bash
# idle_cost.sh: what the running desktop program costs the machine: processor time over a stretch of
# seconds under a private X server, with an item held until a click ("STOP") and with items of 0.025 s,
# then the spiral; and the peak memory (VmHWM) of each run. Prints each figure with its target.
# Usage: bench/idle_cost.sh [PROGRAM]   (default: build/bench/platform/qt/mirabo)
# Environment: SCREEN (Xvfb screen, default 3840x2160x24), SECONDS_MEASURED (default 20).
# LIMITATIONS: X11 under Xvfb only (no compositor, no GPU); the X server's own processor time is not
# counted, only the program's (all its threads, user and system time).
here=$(cd "$(dirname "$0")" && pwd)
MIRABO_EXE=$(realpath "${1:-$here/../build/bench/platform/qt/mirabo}")
MIRABO_WM_CLOSE=${MIRABO_WM_CLOSE:-/bin/true}  # only the tests close windows through a window manager
export MIRABO_EXE MIRABO_WM_CLOSE
[ -x "$MIRABO_EXE" ] || { echo "no program at $MIRABO_EXE: build it first (tools/bench.sh)" >&2; exit 1; }
export SCREEN=${SCREEN:-3840x2160x24}
measured=${SECONDS_MEASURED:-20}
# The shared steps of the desktop tests: private X server, settings folder, starting the program.
. "$here/../tests/qt/lib.sh"

ticks_per_second=$(getconf CLK_TCK)
failures=0

# Processor ticks (user + system, all threads) the program has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status"; }

# verdict NAME VALUE LIMIT UNIT: prints the figure and whether it stays below the limit ("-": none).
verdict() {
    if [ "$3" = - ]; then
        printf '%-44s %8s %-3s (no target)\n' "$1" "$2" "$4"
        return
    fi
    local met
    met=$(awk -v v="$2" -v l="$3" 'BEGIN { print (v < l) ? "met" : "MISSED" }')
    [ "$met" = met ] || failures=$((failures + 1))
    printf '%-44s %8s %-3s (target < %s %s: %s)\n' "$1" "$2" "$4" "$3" "$4" "$met"
}

# measure NAME CPU_LIMIT_PERCENT: processor share of one core over the measured seconds ("-": no limit).
measure() {
    local before after
    before=$(cpu_ticks)
    sleep "$measured"
    after=$(cpu_ticks)
    verdict "$1: processor, share of one core" \
        "$(awk -v d=$((after - before)) -v t="$ticks_per_second" -v s="$measured" 'BEGIN { printf "%.2f", 100 * d / (t * s) }')" \
        "$2" "%"
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# run SETTINGS...: a fresh settings file, the program started and its window up.
run() {
    write_settings "$@"
    start_program
    wait_window 30
    sleep 2  # start-up done: only the ticks remain
}

start_display
echo "program: $MIRABO_EXE"
echo "screen: $SCREEN, $measured s each, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

run timerand=0 timeend=40000
measure "items held (STOP)" 2
verdict "items held (STOP): peak memory" "$(($(peak_kb) / 1024))" 80 MB
stop_program

run timerand=0 timeend=1
measure "items of 0.025 s" 10
verdict "items of 0.025 s: peak memory" "$(($(peak_kb) / 1024))" 80 MB
stop_program

# The spiral (集中と解きほぐし → 右巻き集中) draws a whole frame on every second tick.
run timerand=0 timeend=40000
choose 11 1
measure "spiral" -
verdict "spiral: peak memory" "$(($(peak_kb) / 1024))" 80 MB
stop_program

exit $((failures > 0))
