#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: its window,
# which opens with the login (the demo accounts of the README log in). On a
# machine without a display the program says so and plays without its
# window: with no arguments, the first demo account of the embedded world,
# its password given on standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vendra
cd build/bin
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec ./vendra --uin 20260001 <<< "demo0001"
fi
exec ./vendra "$@"
