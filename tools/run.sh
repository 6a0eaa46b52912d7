#!/usr/bin/env bash
# Builds the Linux program, installs it with its data into build/stage and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABO_TESTS=OFF >/dev/null
cmake --build build/run
cmake --install build/run --prefix "$PWD/build/stage" >/dev/null
exec build/stage/bin/mirabo "$@"
