#!/usr/bin/env bash
# npm_deps.sh DIR: runs `npm ci` in DIR when its node_modules is missing or was installed
# from another package-lock.json. Installs from the npm registry only.
set -euo pipefail
dir="$1"
lock="$dir/package-lock.json"
mark="$dir/node_modules/.installed-lock.sha256"
want="$(sha256sum "$lock" | cut -d' ' -f1)"
if [ -f "$mark" ] && [ "$(cat "$mark")" = "$want" ]; then
  exit 0
fi
echo "npm ci in $dir" >&2
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
echo "$want" > "$mark"
