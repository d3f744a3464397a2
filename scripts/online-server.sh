#!/usr/bin/env bash
# Starts a nats-server for online play with the project's configuration (deploy/nats/flick.conf), or
# with --cluster the three nodes of deploy/nats/cluster/ on this machine. Runs in the foreground; Ctrl-C
# stops it (every node).
#
#   scripts/online-server.sh [--cluster] [--host ADDR] [--port N] [--store DIR] [--max-connections N]
#
# The game user is "flick"; its password comes from FLICK_NATS_PASSWORD, or a random one is made and
# written once to the store directory's password file (mode 600), whose path is printed, never the
# password itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cluster=false
export FLICK_NATS_HOST=0.0.0.0
port=4222
store="${XDG_DATA_HOME:-$HOME/.local/share}/flick/nats"
export FLICK_NATS_MAX_CONNECTIONS=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --cluster) cluster=true ;;
    --host) FLICK_NATS_HOST="${2:?--host needs an address}"; shift ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --store) store="${2:?--store needs a directory}"; shift ;;
    --max-connections) FLICK_NATS_MAX_CONNECTIONS="${2:?--max-connections needs a number}"; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "online-server: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "online-server: --port '$port' is not a number" >&2; exit 2 ;; esac
case "$FLICK_NATS_MAX_CONNECTIONS" in ''|*[!0-9]*)
  echo "online-server: --max-connections '$FLICK_NATS_MAX_CONNECTIONS' is not a number" >&2; exit 2 ;; esac
command -v nats-server >/dev/null || { echo "online-server: nats-server is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
mkdir -p "$store"
export FLICK_NATS_STORE="$store"
if [ -z "${FLICK_NATS_PASSWORD:-}" ]; then
  secret="$store/password"
  if [ ! -s "$secret" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr '+/' '-_' > "$secret")
  fi
  FLICK_NATS_PASSWORD="$(cat "$secret")"
  echo "online-server: the game user 'flick' has the password kept in $secret"
fi
export FLICK_NATS_PASSWORD
if ! $cluster; then
  export FLICK_NATS_PORT="$port"
  echo "online-server: clients connect to nats://HOST:$port (open TCP $port in the firewall)"
  exec nats-server -c "$root/deploy/nats/flick.conf"
fi
for i in 1 2 3; do
  export "FLICK_NATS_PORT_$i=$((4230 + i))" "FLICK_NATS_ROUTE_PORT_$i=$((6230 + i))"
  mkdir -p "$store/node$i"
done
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT INT TERM
for i in 1 2 3; do
  nats-server -c "$root/deploy/nats/cluster/node$i.conf" &
  pids+=($!)
done
echo "online-server: cluster up; clients connect to nats://HOST:4231,nats://HOST:4232,nats://HOST:4233"
echo "online-server: open TCP 4231-4233 to clients and 6231-6233 between the nodes"
wait
