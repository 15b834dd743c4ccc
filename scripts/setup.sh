#!/usr/bin/env bash
# Installs the system packages, then configures, builds and stages the game
# folder (program, dat/, setting/) in build/game, and renders the README's pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# The README's pictures, drawn by the game itself from the data tree just made.
mkdir -p docs/screens
build/tools/render_scenes build/game docs/screens >/dev/null
