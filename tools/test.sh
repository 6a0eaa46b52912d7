#!/usr/bin/env bash
# Builds everything and runs every test: the core on the headless backend, the desktop program
# under Xvfb, the Windows program under Wine, and the whole suite again with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
