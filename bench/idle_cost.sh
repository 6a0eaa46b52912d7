#!/usr/bin/env bash
# idle_cost.sh: what the running desktop program costs the machine, as a user runs it: processor time
# of the program and of the X server together over a stretch of seconds, for an item held until a
# click (STOP), idioms every 0.025 s, the spiral and the moving points, on a 1280x800 and a 3840x2160
# screen; and the peak memory (VmHWM) of the program at each. Prints each figure with its goal and
# exits non-zero when one is missed. Below, for reading them against, the same figures of a bare Qt
# program (bench/qt_alone.cpp), held and after its menu was used.
# Usage: bench/idle_cost.sh [PROGRAM]   (default: build/bench/platform/qt/mirabo)
# Environment: SCREENS (default "1280x800x24 3840x2160x24"), SECONDS_MEASURED (default 10).
# LIMITATIONS: X11 under Xvfb only (no compositor, no GPU); other load on the machine shows in the
# figures as cache and scheduling noise, so compare runs made on a quiet machine.
here=$(cd "$(dirname "$0")" && pwd)
MIRABO_EXE=$(realpath "${1:-$here/../build/bench/platform/qt/mirabo}")
MIRABO_WM_CLOSE=${MIRABO_WM_CLOSE:-/bin/true}  # only the tests close windows through a window manager
export MIRABO_EXE MIRABO_WM_CLOSE
[ -x "$MIRABO_EXE" ] || { echo "no program at $MIRABO_EXE: build it first (tools/bench.sh)" >&2; exit 1; }
qt_alone=$here/../build/bench/bench/mirabo_qt_alone  # built with the benchmarks (tools/bench.sh)
measured=${SECONDS_MEASURED:-10}
screens=${SCREENS:-"1280x800x24 3840x2160x24"}
failures=0

# Processor time in nanoseconds (all threads) a process has used so far: the scheduler's own count,
# far finer than the 10 ms ticks of /proc/PID/stat, which cannot tell 0.2 % from 0.4 % in 10 s.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
# In MiB, rounded up to a tenth and judged as printed: what passes is within the goal (whole MiB
# rounded down would pass 60.9).
peak_mb() { awk '/^VmHWM:/ { t = $2 * 10 / 1024; printf "%.1f", (t == int(t) ? t : int(t) + 1) / 10 }' "/proc/$program_pid/status"; }
share() { awk -v d="$1" -v s="$measured" 'BEGIN { printf "%.2f", 100 * d / (s * 1e9) }'; }

# The goals: at 4K every exercise at most 5 % of a core for program and X server together; a held
# item at most 0.3 % at any size; peak memory at 4K at most 60 MB.
goal_percent() {
    if [ "$1" = held ]; then echo 0.3; elif [ "$2" = 3840x2160x24 ]; then echo 5; else echo -; fi
}
goal_mb() { if [ "$1" = 3840x2160x24 ]; then echo 60; else echo -; fi; }

# judge VALUE GOAL: "met", "MISSED" or "" where there is no goal.
judge() {
    [ "$2" = - ] && return
    if awk -v v="$1" -v g="$2" 'BEGIN { exit !(v <= g) }'; then echo "met"; else
        echo "MISSED"
        failures=$((failures + 1))
    fi
}

# run_exercise NAME SCREEN [PROGRAM]: the program started on settings for that exercise and measured.
# "Qt alone" (bench/qt_alone.cpp) is measured as a held item and after its menu was used as for the
# spiral ("menu"): what Qt itself costs, with no goal of its own.
run_exercise() {
    case $1 in
        held) write_settings mozi=2 timerand=0 timeend=40000 ;;
        idioms) write_settings mozi=2 timerand=0 timeend=1 ;;
        spiral | points) write_settings mozi=2 timerand=0 timeend=40000 ;;
    esac
    start_program "${3:-$MIRABO_EXE}"
    wait_window 30
    case $1 in
        spiral | menu) choose 11 1 ;;  # 集中と解きほぐし → 右巻き集中
        points) choose 10 ;;           # 脳と目の緊張をほぐす
    esac
    xdotool mousemove 0 0  # the pointer out of the way, as a user who watches
    sleep 2                # start-up done: only the ticks remain
    local p0 x0 p1 x1
    p0=$(cpu_ns "$program_pid")
    x0=$(cpu_ns "$xvfb_pid")
    sleep "$measured"
    p1=$(cpu_ns "$program_pid")
    x1=$(cpu_ns "$xvfb_pid")
    local program x total mb name=$1 goal=- mgoal=-
    program=$(share $((p1 - p0)))
    x=$(share $((x1 - x0)))
    total=$(share $((p1 - p0 + x1 - x0)))
    mb=$(peak_mb)
    if [ -n "${3:-}" ]; then
        name="Qt alone, $1"
    else
        goal=$(goal_percent "$1" "$2")
        mgoal=$(goal_mb "$2")
    fi
    printf '%-16s %-10s %6s %% %6s %% %6s %% %-4s %-7s %5s MB %-3s %s\n' "$name" "${2%x24}" "$program" "$x" \
        "$total" "$goal" "$(judge "$total" "$goal")" "$mb" "$mgoal" "$(judge "$mb" "$mgoal")"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

echo "program: $MIRABO_EXE"
echo "$measured s each, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %-10s %8s %8s %8s %-12s %7s %s\n' exercise screen program "X server" together goal memory goal
for screen in $screens; do
    (
        export SCREEN=$screen
        # The shared steps of the desktop tests: private X server, settings folder, starting the program.
        . "$here/../tests/qt/lib.sh"
        start_display
        for exercise in held idioms spiral points; do run_exercise "$exercise" "$screen"; done
        if [ -x "$qt_alone" ]; then
            # Under the program's name, so that the tests' window searches find it.
            mkdir -p "$work/qt-alone"
            ln -sf "$(realpath "$qt_alone")" "$work/qt-alone/mirabo"
            for exercise in held menu; do run_exercise "$exercise" "$screen" "$work/qt-alone/mirabo"; done
        fi
        exit $((failures > 0))
    ) || failures=$((failures + 1))
done
exit $((failures > 0))
