#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. BUILD_DIR and CMAKE_ARGS pick another build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir="${BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
