#!/usr/bin/env bash
# Installs what is missing, builds and runs the game. Without a display it runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pralinor
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
  echo "no display: running headless for 10 seconds"
  exec build/desktop/pralinor --headless --seconds 10
fi
exec build/desktop/pralinor "$@"
