#!/usr/bin/env bash
# Fresh machine to every test run: install what is missing, build, run the C++ tests,
# then the pages' unit tests and the browser tests against the test host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd out
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
cd ..
(cd pages && npm test --silent)
(cd tests/browser && npm test --silent)
