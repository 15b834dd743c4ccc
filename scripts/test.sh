#!/usr/bin/env bash
# Sets up and builds the game, then runs every test: the normal build, the
# release packages, then a second build of the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
ctest --test-dir build --output-on-failure -j "$jobs"

# The release tarball and Debian package; the package is installed, played by a
# throwaway user and removed again (as root only: it says so and skips otherwise).
cmake --build build --target package
bash scripts/package_test.sh build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLBY_SANITIZE=ON \
      -DQUILLBY_GENERATE_DATA=OFF -DQUILLBY_STAGE=OFF -DQUILLBY_BENCH=OFF -DQUILLBY_STAGE_DIR="$PWD/build/game" >/dev/null
cmake --build build-sanitize --target all
# handle_abort: an abort raised outside the sanitizers (a C library check) still prints its stack.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:handle_abort=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The libFuzzer targets, a minute each and all at once; scripts/fuzz.sh SECONDS runs them longer.
bash scripts/fuzz.sh 60
bash scripts/bench.sh --short
