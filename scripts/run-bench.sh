#!/usr/bin/env bash
# Runs every benchmark program in the bench build directory (default build/bench) and prints, after
# their tables, one line per figure. Extra arguments go to each program (e.g. --benchmark_repetitions=5).
set -euo pipefail
dir="${1:-build/bench}"
shift || true
if [ ! -d "$dir" ]; then
  echo "run-bench.sh: no bench build directory '$dir' (build with -DFLICK_BUILD_BENCH=ON first)" >&2
  exit 1
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
status=0
found=0
for program in "$dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  if ! "$program" "$@" | tee -a "$figures"; then
    echo "run-bench.sh: $(basename "$program") failed" >&2
    status=1
  fi
done
if [ "$found" = 0 ]; then
  echo "run-bench.sh: no benchmark programs in '$dir'" >&2
  exit 1
fi
echo
echo "== Figures (medians over repetitions; ratios measured in the same run)"
sed -n 's/.*FIGURE //p' "$figures"
exit $status
