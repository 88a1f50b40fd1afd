#!/usr/bin/env bash
# Fresh machine to every test run: install what is missing, build, run the C++ tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd out
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
