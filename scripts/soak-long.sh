#!/usr/bin/env bash
# The long soak: 1000 undrawn autoplayed matches, each checked from its trace, under the address and
# undefined-behaviour sanitizers. Builds build-asan (as CI's sanitizer build does) and runs the
# soak-long tests there, side by side. Not part of CI; takes a while.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-asan BUILD_TARGET=flick_tests_soak bash scripts/build.sh -DFLICK_SANITIZE_ADDRESS=ON -DFLICK_BUILD_BENCH=OFF
cd build-asan
ctest -L soak-long --output-on-failure -j "$(nproc)" "$@"
