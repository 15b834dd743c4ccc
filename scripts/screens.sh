#!/usr/bin/env bash
# Renders the README's pictures into docs/screens/: one frame of every scene,
# drawn headless by the real platform from the generated data tree. The pictures
# are made, never committed; run this after a fresh clone to see them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/build.ninja" ] || bash scripts/setup.sh
cmake --build "$build" --target render_scenes stage
mkdir -p docs/screens
"$build/tools/render_scenes" "$build/game" docs/screens
