#!/usr/bin/env bash
# Installs what building and running the game needs, builds only the game and
# its data tree into build/game, and plays it from there. No tests, fuzzers or
# benchmarks: a fresh clone's build folder is configured without them, and an
# existing one (say from scripts/test.sh) keeps its options, of which only the
# game's targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLBY_TESTS=OFF -DQUILLBY_BENCH=OFF -DQUILLBY_FUZZ=OFF >/dev/null
fi
cmake --build build --target stage
cd build/game
exec ./quillby
