#!/usr/bin/env bash
# Builds the C++ tests a second time into out-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them (without the window's tests, see tests/CMakeLists.txt).
# Extra arguments go to ctest (e.g. -R Bridge).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B out-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEXLOR_SANITIZE=ON >/dev/null
cmake --build out-asan --parallel "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd out-asan
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
