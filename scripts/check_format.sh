#!/usr/bin/env bash
# Fails, listing each file that scripts/format.sh would change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format_files.sh
bash scripts/npm_deps.sh pages
differ=$(cxx_files | xargs -r -d '\n' -P "$(nproc)" -n 1 bash -c \
  'cmp -s "$1" <("$0" "$1") || echo "$1"' "$clang_format" | sort)
# prettier names each file it would change, one a line, and complains on its error stream of a
# file it can't read.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
pages_differ=$(cd pages && page_files | xargs -r -d '\n' "${prettier[@]}" --list-different 2>"$errors" |
  sed 's|^|pages/|') || true
if [ -s "$errors" ]; then
  cat "$errors" >&2
  exit 1
fi
differ=$(printf '%s\n%s\n' "$differ" "$pages_differ" | sed -e '/^$/d' -e 's|^pages/\.\./||')
if [ -n "$differ" ]; then
  echo "Not formatted (run bash scripts/format.sh):" >&2
  sed 's/^/  /' <<<"$differ" >&2
  exit 1
fi
echo "Formatting: every file as scripts/format.sh leaves it."
