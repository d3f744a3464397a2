#!/usr/bin/env bash
# Set-up, build and run every test. With CI=true also runs the sanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
status=0
# Layout: every C++ file as .clang-format says (prints the files that differ).
bash scripts/check-format.sh || status=1
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)") || status=1
if [ "${CI:-}" = "true" ]; then
  # Everything compiles with clang too, every warning an error (nothing is run from this build).
  bash scripts/check-clang.sh || status=1
  # The sanitizer builds keep line tables only (-g1): reports still name file and line, and the builds
  # cost much less on a small machine.
  sanitized=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1")
  BUILD_DIR=build-asan bash scripts/build.sh -DFLICK_SANITIZE_ADDRESS=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  # The network-namespace runs (label net-link) wait out real cuts and delays of the same code the plain
  # pass ran; under the sanitizer they would only add minutes of waiting.
  (cd build-asan && ctest --output-on-failure -j "$(nproc)" -LE '^net-link$') || status=1
  # The thread sanitizer watches the one piece of the core that runs on several threads, the command queue
  # (also drained by a connected match while another thread fills it), the computer opponent's thinking
  # thread, the peer link's network thread, and online play (the search off the frame loop, the lobby, the
  # sealed link on the client library's threads) against a nats-server each test starts, and the pictures
  # decoded in the background while the game draws.
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_app bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_cpu bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_net bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_connected bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_online bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  BUILD_DIR=build-tsan BUILD_TARGET=flick_tests_engine bash scripts/build.sh -DFLICK_SANITIZE_THREAD=ON -DFLICK_BUILD_BENCH=OFF "${sanitized[@]}"
  (cd build-tsan && ctest --output-on-failure -j "$(nproc)" -R 'SyncQueue|MessageHandler|NativeMessage|ComputerPlayerTest|PlannerTest|PeerLink|CommandBurst|LobbyTest|OnlineLinkTest|OnlineClusterTest|OnlineSearchTest|^Seal\.|ServerList|ServerConnection|GuardedServerTest|CredentialsTest|PictureDecodingTest') || status=1
fi
exit $status
