#!/usr/bin/env bash
# Installs the Debian packages Quillby needs to build, run and test.
#   scripts/install-deps.sh        everything: the game, its tests, fuzzers and benchmarks
#   scripts/install-deps.sh play   only what building and running the game needs
set -euo pipefail
# Building the game and its data tree, and running it.
play_pkgs=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcairo2-dev libx11-dev
)
# The tests, the sanitizer and fuzzer builds, the benchmarks and the packages' check.
pkgs=(
  "${play_pkgs[@]}"
  fonts-dejavu-extra
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick openbox libgl1-mesa-dri libglx-mesa0
  dpkg-dev file
)
[ "${1:-}" = play ] && pkgs=("${play_pkgs[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
