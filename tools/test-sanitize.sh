#!/usr/bin/env bash
# Builds the test program (and the program over the Qt backend, mirabo_qt_program_tests) with
# AddressSanitizer (LeakSanitizer included) and UndefinedBehaviorSanitizer and runs them through ctest, the soak included; any sanitizer report fails the run. Then each libFuzzer
# target runs from its corpus for a few seconds (tools/fuzz.sh), so that none of them rots.
# LIMITATIONS: builds only what those tests need (not the desktop or Windows programs, whose suites
# run in the normal build, nor the crash storms, which run there once). MIRABO_ASAN_DIR chooses the
# build folder (default build/asan); MIRABO_FUZZ_SMOKE_SECONDS the seconds per fuzz target (10).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${MIRABO_ASAN_DIR:-build/asan}
jobs=$(nproc)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRABO_SANITIZE=address,undefined \
  -DMIRABO_WINE_TESTS=OFF >/dev/null
# The program over the Qt backend too, where a freed menu is freed memory.
cmake --build "$dir" -j "$jobs" --target mirabo_tests mirabo_qt_program_tests

export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GoogleTest cases are named Suite.Case.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" -R '\.'

echo "== each fuzz target for ${MIRABO_FUZZ_SMOKE_SECONDS:-10} s from its corpus"
tools/fuzz.sh "${MIRABO_FUZZ_SMOKE_SECONDS:-10}"
