#!/usr/bin/env bash
# Installs every system package, then configures, builds and stages the game
# folder (program, dat/, setting/) in build/game with the tests and benchmarks,
# and renders the README's pictures. The options are given outright, so a build
# folder that scripts/play.sh configured without tests gets them here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLBY_TESTS=ON -DQUILLBY_BENCH=ON >/dev/null
cmake --build build
# The README's pictures, drawn by the game itself from the data tree just made.
mkdir -p docs/screens
build/tools/render_scenes build/game docs/screens >/dev/null
