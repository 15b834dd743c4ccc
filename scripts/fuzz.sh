#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given seconds, all at once, seeded from the staged data
# tree. Fails on any crash, leak, sanitizer report or time-out; a failing input
# is kept in the build folder's fuzz-artifacts/.
#   scripts/fuzz.sh [seconds per target, default 60]
#   QUILLBY_FUZZ_BUILD: build folder (default build-fuzz)
#   QUILLBY_STAGE_DIR: the staged game folder the seeds come from (default build/game)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${QUILLBY_FUZZ_BUILD:-build-fuzz}
stage=${QUILLBY_STAGE_DIR:-build/game}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLBY_FUZZ=ON -DQUILLBY_BENCH=OFF -DQUILLBY_STAGE=OFF \
  -DQUILLBY_GENERATE_DATA=OFF >/dev/null
targets=(settings_reader_fuzz image_loader_fuzz sound_loader_fuzz movie_loader_fuzz)
cmake --build "$build" --target "${targets[@]}"

# Seeds per target, and the longest input each is given: long enough for the
# headers and the first pictures or sound, short enough to keep runs quick.
declare -A seeds=(
  [settings_reader_fuzz]="setting/myset.dat"
  [image_loader_fuzz]="$stage/dat/image"
  [sound_loader_fuzz]="$stage/dat/se $stage/dat/bgm"
  [movie_loader_fuzz]="$stage/dat/movie"
)
declare -A max_len=(
  [settings_reader_fuzz]=4096
  [image_loader_fuzz]=131072
  [sound_loader_fuzz]=131072
  [movie_loader_fuzz]=262144
)

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
declare -A pids
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  for s in ${seeds[$t]}; do
    [ -e "$s" ] && find "$s" -type f ! -name '.*' -exec cp -n {} "$corpus/" \;
  done
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
      -max_len="${max_len[$t]}" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
      "$corpus" >"$build/fuzz-$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $t: $status, $runs executions in ${seconds} s"
  [ "$status" = ok ] || tail -n 60 "$build/fuzz-$t.log"
done
exit "$failed"
