#!/usr/bin/env bash
# Fresh machine to every test run: install what is missing, build, run the C++ tests (and
# again under the sanitizers, and the fuzz targets), then the pages' unit tests and the
# browser tests against the test host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Formatting first: a file scripts/format.sh would change fails the run.
bash scripts/check_format.sh
bash scripts/build.sh
cd out
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
cd ..
# The C++ tests again under the sanitizers, then each fuzz target for a bounded time.
bash scripts/test_sanitized.sh
bash scripts/fuzz.sh
(cd pages && npm test --silent)
(cd tests/browser && npm test --silent)
