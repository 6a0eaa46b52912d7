#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: every exercise's tick, the repaint, the background
# picture, sentences, loading and start-up on the headless backend at 1920x1080 and 3840x2160, each
# with its ratio to one frame copy measured in the same run and its target; then the desktop
# program's processor time with the X server's, and its peak memory, under Xvfb (bench/idle_cost.sh).
# Usage: tools/bench.sh [benchmark options]   e.g. --benchmark_filter=spiral
# With options only the benchmarks run (with those options); without, three repetitions of each
# (medians are the figures to read) and the idle cost.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABO_BENCH=ON -DMIRABO_TESTS=OFF >/dev/null
cmake --build build/bench
if [ $# -gt 0 ]; then
    exec build/bench/bench/mirabo_bench "$@"
fi
build/bench/bench/mirabo_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
bench/idle_cost.sh build/bench/platform/qt/mirabo
