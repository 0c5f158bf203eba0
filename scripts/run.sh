#!/usr/bin/env bash
# Installs what Pomari needs, builds only the program and starts it with the
# default catalog. scripts/test.sh installs and builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPOMARI_BUILD_TESTS=OFF -DPOMARI_BUILD_BENCH=OFF >/dev/null
cmake --build build
exec build/bin/pomari "$@"
