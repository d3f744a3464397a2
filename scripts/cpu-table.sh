#!/usr/bin/env bash
# Plays seeded headless matches of the computer opponent and prints the win/draw/loss table: each level
# against the autoplay player, and level 3 against level 1. The computer's team alternates with the seed
# (odd seeds team 1, even seeds team 2), so neither side of the pitch is favoured.
#   scripts/cpu-table.sh [MATCHES] [PERIOD_SECONDS] [JOBS]     (defaults: 50 matches, 30 s, half the cores)
# Uses the program in build/ (or $FLICK, and $FLICK_ASSETS for the assets); builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
matches="${1:-50}"
period="${2:-30}"
jobs="${3:-$(( ($(nproc) + 1) / 2 ))}"
flick="${FLICK:-build/apps/flick/flick}"
if [ ! -x "$flick" ]; then
  echo "cpu-table.sh: no program '$flick' (build first, or set FLICK)" >&2
  exit 1
fi
export FLICK_ASSETS="${FLICK_ASSETS:-build/assets}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
extra=()
# Without drawing when the program can (the frames step exactly as when drawing).
if "$flick" --help | grep -q -- '--no-draw'; then extra+=(--no-draw); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One match: "PAIRING SEED" -> a line "PAIRING SEED COMPUTER_GOALS OTHER_GOALS" in $work/results.
play() {
  local pairing="$1" seed="$2" team=$(( $2 % 2 == 1 ? 1 : 2 ))
  local trace="$work/$pairing-$seed.trace"
  local args=(--headless --mute --seed "$seed" --period "$period" --cpu-team "$team" "${extra[@]}" --trace "$trace")
  case "$pairing" in
    L1-autoplay) args+=(--cpu 1 --autoplay) ;;
    L2-autoplay) args+=(--cpu 2 --autoplay) ;;
    L3-autoplay) args+=(--cpu 3 --autoplay) ;;
    L3-L1) args+=(--cpu 3 --cpu2 1) ;;
  esac
  if ! "$flick" "${args[@]}" >/dev/null 2>&1; then
    echo "$pairing $seed failed" >>"$work/failures"
    return
  fi
  # The host's last statistics call: the second value is team 1's goals, the eighth team 2's.
  local values
  values=$(grep '"call":"showStatistics"' "$trace" | tail -1 | sed 's/.*"values":\[\([^]]*\)\].*/\1/')
  local g1 g2
  g1=$(echo "$values" | cut -d, -f2)
  g2=$(echo "$values" | cut -d, -f8)
  if [ -z "$g1" ] || [ -z "$g2" ]; then
    echo "$pairing $seed no-result" >>"$work/failures"
  elif [ "$team" = 1 ]; then
    echo "$pairing $seed $g1 $g2" >>"$work/results"
  else
    echo "$pairing $seed $g2 $g1" >>"$work/results"
  fi
  rm -f "$trace"
}
export -f play
export work period flick
export extra_list="${extra[*]:-}"

for pairing in L1-autoplay L2-autoplay L3-autoplay L3-L1; do
  for seed in $(seq 1 "$matches"); do echo "$pairing $seed"; done
done | xargs -P "$jobs" -L 1 bash -c 'extra=($extra_list); play "$0" "$1"'

printf '%-13s %5s %5s %5s %8s %8s\n' "computer vs" wins draws losses "goals" "against"
for pairing in L1-autoplay L2-autoplay L3-autoplay L3-L1; do
  awk -v p="$pairing" '$1 == p { n++; f += $3; a += $4; if ($3 > $4) w++; else if ($3 == $4) d++; else l++ }
    END { printf "%-13s %5d %5d %5d %8d %8d\n", p, w, d, l, f, a }' "$work/results"
done
if [ -s "$work/failures" ]; then
  echo "matches that gave no result:" >&2
  cat "$work/failures" >&2
  exit 1
fi
