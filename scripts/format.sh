#!/usr/bin/env bash
# Formats the C++ (clang-format, .clang-format) and the pages (prettier, pages/.prettierrc.json)
# in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format_files.sh
bash scripts/npm_deps.sh pages
cxx_files | xargs -r -d '\n' -P "$(nproc)" -n 20 "$clang_format" -i
(cd pages && page_files | xargs -r -d '\n' "${prettier[@]}" --write --log-level warn)
