#!/usr/bin/env bash
# Writes the traces of 24 autoplayed headless matches and 10 autoplayed drill runs made by one flick
# binary into a directory, or, with --compare, makes them with two binaries and compares them byte for
# byte (cmp). A change that must not alter what a run does keeps every trace identical.
#   scripts/traces.sh BINARY DIR
#   scripts/traces.sh --compare BINARY_A BINARY_B [DIR]
set -euo pipefail

usage() {
  echo "usage: $0 BINARY DIR | $0 --compare BINARY_A BINARY_B [DIR]" >&2
  exit 2
}

# make BINARY DIR: every run in its own empty configuration, data and cache directories, so that no
# stored settings or medals of this machine reach the runs and both binaries start alike.
make_traces() {
  local bin="$1" out="$2"
  [ -x "$bin" ] || { echo "$0: '$bin' is not an executable" >&2; exit 1; }
  mkdir -p "$out"
  local home
  home=$(mktemp -d)
  local jobs=()
  run() {
    local name="$1"
    shift
    mkdir -p "$home/$name"
    XDG_CONFIG_HOME="$home/$name/config" XDG_DATA_HOME="$home/$name/data" \
      XDG_CACHE_HOME="$home/$name/cache" SDL_AUDIODRIVER=dummy \
      "$bin" --headless --mute --autoplay --trace "$out/$name.trace" "$@" \
      >"$out/$name.out" 2>&1 &
    jobs+=($!)
    # at most four runs at a time
    if [ "${#jobs[@]}" -ge 4 ]; then
      wait "${jobs[0]}" || echo "$0: $name (or an earlier run) exited non-zero" >&2
      jobs=("${jobs[@]:1}")
    fi
  }
  local seed
  # 16 undrawn matches of the default length, every 4th against the computer opponent
  for seed in $(seq 1 16); do
    if [ $((seed % 4)) = 0 ]; then
      run "match-$seed" --no-draw --seed "$seed" --dump-every 30 --cpu 1
    else
      run "match-$seed" --no-draw --seed "$seed" --dump-every 30
    fi
  done
  # 8 drawn matches of two 20 s periods, with other teams, uniforms and fields
  for seed in $(seq 17 24); do
    run "match-$seed" --seed "$seed" --period 20 --dump-every 15 --theme $((seed % 3)) \
      --teams $((seed % 12)),$(((seed + 5) % 12)) --uniforms $(((seed + 2) % 12)),$(((seed + 7) % 12))
  done
  # the five drills, home and away; the away runs drawn
  local drill
  for drill in 0 1 2 3 4; do
    run "drill-$drill" --mode training --drill "$drill" --no-draw --seed $((drill + 3)) --dump-every 10
    run "drill-$drill-away" --mode training --drill "$drill" --away --seed $((drill + 5)) --dump-every 10
  done
  local pid
  for pid in "${jobs[@]}"; do wait "$pid" || echo "$0: a run exited non-zero" >&2; done
  rm -rf "$home"
}

if [ "${1:-}" = "--compare" ]; then
  [ $# -ge 3 ] || usage
  dir="${4:-$(mktemp -d)}"
  make_traces "$2" "$dir/a"
  make_traces "$3" "$dir/b"
  differ=0
  count=0
  for trace in "$dir"/a/*.trace; do
    name=$(basename "$trace")
    count=$((count + 1))
    if ! cmp "$trace" "$dir/b/$name"; then differ=$((differ + 1)); fi
  done
  echo "$count traces compared in $dir: $differ differ"
  [ "$count" = 34 ] && [ "$differ" = 0 ]
else
  [ $# = 2 ] || usage
  make_traces "$1" "$2"
fi
