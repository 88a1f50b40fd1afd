#!/usr/bin/env bash
# Builds the web pages into pages/build, which the asset table embeds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/npm_deps.sh" "$root/pages"
cd "$root/pages"
node node_modules/vite/bin/vite.js build --logLevel warn
