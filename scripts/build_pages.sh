#!/usr/bin/env bash
# Builds the web pages into pages/build, which the asset table embeds.
# build_pages.sh [ASSETGEN OUT_CPP]: then also turns pages/build into the asset table's
# C++, under the same lock, so two build folders never see a half-written pages/build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec 9>"$root/pages/.build.lock"
flock 9
bash "$root/scripts/npm_deps.sh" "$root/pages"
(cd "$root/pages" && node node_modules/vite/bin/vite.js build --logLevel warn)
if [ $# -eq 2 ]; then
  "$1" "$root/pages/build" "$2"
fi
