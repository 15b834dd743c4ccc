#!/usr/bin/env bash
# Renders one frame of every scene into docs/screens/, drawn headless by the
# real platform from the generated data tree. Four of them (title, match,
# vs_intro, options) are committed for the README, so that it shows the game
# wherever it is read; the render makes them to the same bytes, so a change of
# the art shows in `git status` and is committed with it. The others are made,
# never committed (docs/screens/.gitignore).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/build.ninja" ] || bash scripts/setup.sh
cmake --build "$build" --target render_scenes stage
mkdir -p docs/screens
"$build/tools/render_scenes" "$build/game" docs/screens
