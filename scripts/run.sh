#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Until the
# window exists, the program runs one account without a window: with no
# arguments, the first demo account of the embedded world (see the README),
# its password given on standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vendra
cd build/bin
if [ $# -eq 0 ]; then
  exec ./vendra --uin 20260001 <<< "demo0001"
fi
exec ./vendra "$@"
