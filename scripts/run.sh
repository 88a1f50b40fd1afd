#!/usr/bin/env bash
# Fresh machine to running program: install what is missing, build, start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./out/bexlor-accounting "$@"
