#!/usr/bin/env bash
# Builds everything and runs every test: the core on the headless backend, the desktop program
# under Xvfb, the Windows program under Wine, the settings file under crash storms, and the whole
# test program again with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
# The benchmarks are built here (Release) so that they never rot; tools/bench.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABO_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== the same tests with the sanitizers"
tools/test-sanitize.sh
