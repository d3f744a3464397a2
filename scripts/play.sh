#!/usr/bin/env bash
# Set-up, build and run the game in a window; arguments go to flick (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/apps/flick/flick "$@"
