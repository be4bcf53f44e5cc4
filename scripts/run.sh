#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/vendra ]; then
  cd build/bin && exec ./vendra "$@"
fi
echo "The program is not built yet; the core libraries and tests are: bash scripts/test.sh"
