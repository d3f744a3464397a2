#!/usr/bin/env bash
# The whole network matrix (opt-in; needs root): two headless, autoplayed flick programs for every
# condition below, in quick and bluetooth mode, for each seed, through tests/net/netmatch.py, and a table
# of every cell against its expectation at the end. Exit status 0 only when every cell met it.
#
#   scripts/net-matrix.sh [FLICK]        FLICK defaults to build/apps/flick/flick
#   NET_MATRIX_SEEDS="11 4"  NET_MATRIX_MODES="quick bluetooth"  NET_MATRIX_JOBS=4  NET_MATRIX_PERIOD=20
#   NET_MATRIX_CONDITIONS="clean delay:50 ..."  NET_MATRIX_GRACE=30  NET_MATRIX_DIR=/tmp/...
set -uo pipefail
cd "$(dirname "$0")/.."
flick=${1:-build/apps/flick/flick}
[ -x "$flick" ] || { echo "net-matrix: no program at $flick (build first)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "net-matrix: needs root to make network namespaces" >&2; exit 77; }
seeds=${NET_MATRIX_SEEDS:-"11 4"}
modes=${NET_MATRIX_MODES:-"quick bluetooth"}
jobs=${NET_MATRIX_JOBS:-4}
period=${NET_MATRIX_PERIOD:-20}
grace=${NET_MATRIX_GRACE:-30}
conditions=${NET_MATRIX_CONDITIONS:-"clean delay:50 delay:150 delay:400 loss:1 loss:5 loss:20 partition:2 partition:10 partition:25 partition:60 kill silent"}
dir=${NET_MATRIX_DIR:-$(mktemp -d /tmp/flick-net-matrix-XXXXXX)}
mkdir -p "$dir"

expectation() {
  case $1 in
    partition:*) if [ "${1#partition:}" -ge "$grace" ]; then echo "both exit 3 within 5 s silence+grace+2 s"
      elif [ "${1#partition:}" -gt 5 ]; then echo "whole match, gap and resume, same events and statistics"
      else echo "whole match (no gap under 5 s), same events and statistics"; fi ;;
    kill) echo "the other exits 3 within grace+2 s" ;;
    silent) echo "closed after 10 s, then the whole match" ;;
    *) echo "whole match, exit 0, same events and statistics" ;;
  esac
}

cells=()
for condition in $conditions; do
  for mode in $modes; do
    for seed in $seeds; do cells+=("$condition $mode $seed"); done
  done
done
echo "net-matrix: ${#cells[@]} cells, $jobs at a time, period $period s, grace $grace s; runs in $dir"

run_cell() {
  local condition=$1 mode=$2 seed=$3
  local name="${condition/:/-}-$mode-$seed"
  python3 tests/net/netmatch.py "$flick" "$dir/$name" "$condition" --mode "$mode" --seed "$seed" \
    --period "$period" --grace "$grace" >"$dir/$name.result" 2>&1
  echo $? >"$dir/$name.status"
}
export -f run_cell
export flick dir period grace
printf '%s\n' "${cells[@]}" | xargs -P "$jobs" -L 1 bash -c 'run_cell $0 $1 $2'

failed=0
printf '\n%-14s %-10s %-5s %-58s %-6s %s\n' condition mode seed expected result seen
for cell in "${cells[@]}"; do
  read -r condition mode seed <<<"$cell"
  name="${condition/:/-}-$mode-$seed"
  status=$(cat "$dir/$name.status" 2>/dev/null || echo 1)
  case $status in 0) verdict=PASS ;; 77) verdict=SKIP ;; *) verdict=FAIL; failed=$((failed + 1)) ;; esac
  seen=$(grep -m1 -E '^(RESULT|SKIP|STOPPED)' "$dir/$name.result" 2>/dev/null | sed 's/^[A-Z]* [^:]*: //')
  printf '%-14s %-10s %-5s %-58s %-6s %s\n' "$condition" "$mode" "$seed" "$(expectation "$condition")" \
    "$verdict" "${seen:-no result}"
done
echo
echo "net-matrix: $((${#cells[@]} - failed)) of ${#cells[@]} cells met their expectation; traces in $dir"
[ "$failed" -eq 0 ]
