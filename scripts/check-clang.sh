#!/usr/bin/env bash
# Compiles everything (the program, its libraries, tests and benchmarks) with clang, every warning an
# error, into ${BUILD_DIR:-build-clang}; runs nothing. Installs clang when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ > /dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo > /dev/null; then sudo=(sudo); else
    echo "check-clang: clang++ is missing (Debian package clang), and neither root nor sudo can install it" >&2
    exit 1
  fi
  "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang > /dev/null
fi
dir=${BUILD_DIR:-build-clang}
# Nothing from this build runs, so it is built unoptimised and without debug information: it only has to
# compile, and that way it costs the least.
CC=clang CXX=clang++ cmake -S . -B "$dir" -DFLICK_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=None "$@" > /dev/null
cmake --build "$dir" -j "$(nproc)"
