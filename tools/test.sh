#!/usr/bin/env bash
# Builds everything and runs every test: the core on the headless backend, the desktop program
# under Xvfb, the Windows program under Wine, the settings file under crash storms, and the whole
# test program again (the soak included) with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, with a short run of each fuzz target from its corpus.
# MIRABO_REQUIRE_ALL=1 (as .ci/run sets it) turns a suite that cannot run here into a failure.
# The benchmarks are built here (Release) so that they never rot; tools/bench.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABO_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
# The Windows program's cross build takes both cores for minutes: done first, it never starves the
# timing-sensitive desktop tests. Whether it worked, the Wine test itself reports.
echo "== cross build of the Windows program"
bash tests/win32/run_wine_test.sh . build/test/win32-wine build-only || true
# The soak runs once, in the sanitizer pass, where it finds the most.
ctest --test-dir build/test --output-on-failure -j "$jobs" -E '^Soak\.'

echo "== the tests of the core again with the sanitizers, and each fuzz target for a few seconds"
tools/test-sanitize.sh
