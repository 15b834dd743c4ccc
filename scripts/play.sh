#!/usr/bin/env bash
# Sets up and builds the game, then plays it from its staged folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/game
exec ./quillby
