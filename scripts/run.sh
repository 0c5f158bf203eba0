#!/usr/bin/env bash
# Installs what Pomari needs, builds it and starts it with the default catalog.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec build/bin/pomari "$@"
