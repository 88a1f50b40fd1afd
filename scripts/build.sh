#!/usr/bin/env bash
# Configures and builds everything into out/ (the pages' own output folder is pages/build).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B out -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out --parallel "$(nproc)"
