#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a bounded time from its seed corpus (tests/fuzz/corpus/<target>), as many at
# once as there are cores.
# Usage: tools/fuzz.sh [seconds per target, default 60] [target ...]   (default: every target)
# MIRABO_FUZZ_DIR chooses the build folder (default build/fuzz). New corpus entries stay in
# <build>/corpus/<target>; a crash leaves its input in <build>/artifacts/<target>/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${MIRABO_FUZZ_DIR:-build/fuzz}
seconds=${1:-60}
shift || true
jobs=$(nproc)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRABO_FUZZ=ON \
  -DMIRABO_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DMIRABO_WINE_TESTS=OFF \
  >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

# The targets' files go to a scratch folder, in memory where there is one, removed at the end.
scratch_parent=/tmp
[ -w /dev/shm ] && scratch_parent=/dev/shm
MIRABO_FUZZ_SCRATCH=$(mktemp -d "$scratch_parent/mirabo-fuzz-run-XXXXXX")
export MIRABO_FUZZ_SCRATCH
trap 'rm -rf "$MIRABO_FUZZ_SCRATCH"' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# run_target TARGET: one target for the given time; a crash input stays in its artifacts folder.
run_target() {
  local target=$1 seeds=tests/fuzz/corpus/$1 work=$dir/corpus/$1 artifacts=$dir/artifacts/$1
  mkdir -p "$work" "$artifacts"
  if ! "$dir/tests/$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" 2>"$dir/$target.log"; then
    tail -n 60 "$dir/$target.log"
    echo "== $target FAILED; input kept in $artifacts" >&2
    return 1
  fi
  echo "== $target: $seconds s"
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$dir/$target.log" || true
}

# As many targets at once as there are cores.
status=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
for _ in $(seq "$running"); do wait -n || status=1; done
exit $status
