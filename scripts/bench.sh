#!/usr/bin/env bash
# The benchmark: builds, runs the in-process benchmarks (scene passes headless and
# on an X window, loading, the match simulation) and the whole staged game under
# Xvfb (start-up, CPU by thread, memory, pass intervals, readout), and prints one
# table of every figure against its goal, each marked with the run it comes from:
# the probe that times the pictures keeps records inside the game, so resident
# memory is taken from runs without it. --short: one quick run of each, for CI;
# it reports and never fails on a figure, only when a benchmark itself breaks.
set -euo pipefail
cd "$(dirname "$0")/.."
short=0
[ "${1:-}" = "--short" ] && short=1
build=${QUILLBY_BUILD_DIR:-build}
if [ "$short" = 1 ]; then
  reps=1 passes=120 startups=1 title_s=3 match_s=3 min_time=0.05 memory_runs=1
else
  reps=5 passes=600 startups=5 title_s=30 match_s=30 min_time=0.5 memory_runs=3
fi

[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target stage scene_bench load_bench sim_bench present_probe game_run render_scenes >/dev/null
game=$(cd "$build/game" && pwd)
bench=$(cd "$build/bench" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillby-bench.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on the first free display.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 15 display <"$work/displayfd" || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

log() { printf 'bench: %s\n' "$*" >&2; }

# Google Benchmark's CSV: the value of one column for every row whose name matches.
csv_column() {
  local file=$1 pattern=$2 column=$3
  awk -F, -v pat="$pattern" -v col="$column" '
    /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); idx[$i] = i } next }
    $1 ~ /_(mean|median|stddev|cv|min|max)"$/ { next }  # the aggregates: we take our own
    idx[col] && $1 ~ pat { print $idx[col] }' "$file"
}
# key=value lines of the whole-process runs: every value of one key.
kv() { sed -n "s/^$2=//p" "$1"; }
# "median (min-max)" of the numbers on stdin; "-" when there are none.
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - - -"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4g %.4g %.4g %d\n", m, v[1], v[NR], NR }'
}

rows="$work/rows"
: >"$rows"
run="in-process"  # which run the rows that follow come from
# One table row: figure, goal text, "median min max n", and whether the median meets the goal.
row() {
  local figure=$1 goal=$2 values=$3 test=$4 median min max n verdict
  read -r median min max n <<<"$values"
  verdict="-"
  if [ "$median" != "-" ]; then
    if awk -v v="$median" "BEGIN { exit !($test) }"; then verdict=met; else verdict=MISSED; fi
  fi
  printf '%s|%s|%s|%s-%s|%s|%s|%s\n' "$figure" "$goal" "$median" "$min" "$max" "$n" "$verdict" "$run" >>"$rows"
}

log "scene passes, headless"
QUILLBY_BENCH_PASSES=$passes "$bench/scene_bench" "$game" --benchmark_repetitions="$reps" \
  --benchmark_format=csv >"$work/headless.csv" 2>"$work/headless.err"
log "scene passes, on an X window"
QUILLBY_BENCH_WINDOW=1 QUILLBY_BENCH_PASSES=$passes "$bench/scene_bench" "$game" \
  --benchmark_repetitions="$reps" --benchmark_format=csv >"$work/window.csv" 2>"$work/window.err"
log "loading"
"$bench/load_bench" "$game" --benchmark_repetitions="$reps" --benchmark_format=csv >"$work/load.csv" 2>"$work/load.err"
log "match simulation"
"$bench/sim_bench" --benchmark_repetitions="$reps" --benchmark_min_time="$min_time" \
  --benchmark_format=csv >"$work/sim.csv" 2>"$work/sim.err"

scenes=$(csv_column "$work/headless.csv" '^"headless/' name | sed 's,^"headless/,,; s,/.*,,' | sort -u)
for mode in headless window; do
  for scene in $scenes; do
    pat="^\"$mode/$scene/iterations:1/manual_time\"$"
    row "pass $mode $scene, median" "<= 1.5 ms" "$(csv_column "$work/$mode.csv" "$pat" median_ms | stats)" 'v <= 1.5'
    row "pass $mode $scene, p99" "<= 3 ms" "$(csv_column "$work/$mode.csv" "$pat" p99_ms | stats)" 'v <= 3'
  done
done
row "match simulation, 1P idle" ">= 200000 frames/s" \
  "$(csv_column "$work/sim.csv" 'scene:5/keys:0' frames_per_s | stats)" 'v >= 200000'
row "match simulation, 2P keys" ">= 200000 frames/s" \
  "$(csv_column "$work/sim.csv" 'scene:6/keys:1' frames_per_s | stats)" 'v >= 200000'
row "LoadAssets call, headless" "(diagnostic)" "$(csv_column "$work/load.csv" 'load_assets' call_ms | stats)" 'v >= 0'
row "LoadAssets to all ready, headless" "(diagnostic)" "$(csv_column "$work/load.csv" 'load_assets' ready_ms | stats)" 'v >= 0'
row "sound held decoded whole, MB" "(diagnostic)" "$(csv_column "$work/load.csv" 'load_assets' sound_mb | stats)" 'v >= 0'
row "decoded-data budget in use, MB" "(diagnostic)" "$(csv_column "$work/load.csv" 'load_assets' budget_mb | stats)" 'v >= 0'

# The whole game: start-up runs, then one run through the title into a 1P match.
"$bench/../tools/render_scenes" "$game" "$work" title >/dev/null
offset=$(nm "$game/quillby" 2>/dev/null | awk '$3 == "FpsValue" { print $1 }')
run_game() {
  "$bench/game_run" --game "$game" --probe "$bench/libpresent_probe.so" --probe-out "$work/probe.txt" \
    --readout-offset "$offset" --title-ref "$work/title.png" "$@"
}
: >"$work/startup.txt"
for i in $(seq 1 "$startups"); do
  log "start-up run $i of $startups"
  run_game --title-seconds 0.5 >>"$work/startup.txt"
done
log "play run: ${title_s}s on the title, ${match_s}s of a 1P match"
run_game --title-seconds "$title_s" --match-seconds "$match_s" >"$work/play.txt"
: >"$work/memory.txt"
for i in $(seq 1 "$memory_runs"); do
  log "memory run $i of $memory_runs, without the probe"
  "$bench/game_run" --game "$game" --no-probe --title-seconds 2 --match-seconds 2 >>"$work/memory.txt"
done

run="start-up runs (probe)"
logo_ms=$(kv "$work/startup.txt" logo_seconds | head -n 1 | awk '{ printf "%.0f", $1 * 1000 }')
row "start-up to the logo's first frame, ms" "<= 100" "$(kv "$work/startup.txt" logo_first_frame_ms | stats)" 'v <= 100'
row "start-up to the first title frame, ms" "<= logo $logo_ms + 100" \
  "$(kv "$work/startup.txt" title_first_frame_ms | stats)" "v <= $logo_ms + 100"
run="memory runs (no probe)"
row "title: resident memory, MB" "<= 68" "$(kv "$work/memory.txt" title_rss_mb | stats)" 'v <= 68'
row "match: resident memory, MB" "<= 72" "$(kv "$work/memory.txt" match_rss_mb | stats)" 'v <= 72'
row "peak resident memory, MB" "(diagnostic)" "$(kv "$work/memory.txt" peak_rss_mb | stats)" 'v >= 0'
run="play run (probe)"
for phase in title match; do
  row "$phase: audio thread (mixer), % of a core" "(as seen)" \
    "$(kv "$work/play.txt" ${phase}_audio_thread_cpu_percent | stats)" 'v >= 0'
  row "$phase: music feeder thread, % of a core" "(as seen)" \
    "$(kv "$work/play.txt" ${phase}_music_feeder_cpu_percent | stats)" 'v >= 0'
done
for phase in title match; do
  row "$phase: process CPU, % of a core" "<= 110" "$(kv "$work/play.txt" ${phase}_cpu_percent | stats)" 'v <= 110'
  row "$phase: all threads but the game's, %" "<= 10" \
    "$(kv "$work/play.txt" ${phase}_other_threads_cpu_percent | stats)" 'v <= 10'
  row "$phase: threads" "(no renderer threads)" "$(kv "$work/play.txt" ${phase}_threads | stats)" 'v >= 0'
  row "$phase: resident memory with the probe's records, MB" "(diagnostic)" \
    "$(kv "$work/play.txt" ${phase}_rss_mb | stats)" 'v >= 0'
  row "$phase: pass interval median, ms" "17.0 to 17.3" \
    "$(kv "$work/play.txt" ${phase}_interval_median_ms | stats)" 'v >= 17.0 && v <= 17.3'
  row "$phase: longest pass interval, ms" "<= 20" "$(kv "$work/play.txt" ${phase}_interval_max_ms | stats)" 'v <= 20'
  row "$phase: pass intervals over 20 ms" "0" "$(kv "$work/play.txt" ${phase}_interval_over_20ms | stats)" 'v == 0'
  row "$phase: picture interval median, ms" "(as seen)" \
    "$(kv "$work/play.txt" ${phase}_picture_interval_median_ms | stats)" 'v >= 0'
  row "$phase: longest picture interval, ms" "(as seen)" \
    "$(kv "$work/play.txt" ${phase}_picture_interval_max_ms | stats)" 'v >= 0'
  row "$phase: lowest readout" "58 to 60" "$(kv "$work/play.txt" ${phase}_readout_min | stats)" 'v >= 58 && v <= 60.05'
  row "$phase: highest readout" "58 to 60" "$(kv "$work/play.txt" ${phase}_readout_max | stats)" 'v >= 58 && v <= 60.05'
done
row "peak resident memory with the probe's records, MB" "(diagnostic)" "$(kv "$work/play.txt" peak_rss_mb | stats)" \
  'v >= 0'

echo
printf '%-52s %-22s %10s %-22s %3s  %-8s %s\n' figure goal median range n verdict run
awk -F'|' '{ printf "%-52s %-22s %10s %-22s %3s  %-8s %s\n", $1, $2, $3, $4, $5, $6, $7 }' "$rows"
echo
echo "threads in the match: $(kv "$work/play.txt" match_thread_names)"
echo "busiest other thread in the match: $(kv "$work/play.txt" match_busiest_other_thread)"
echo "designed pauses after a point, set apart from the intervals: $(kv "$work/play.txt" match_designed_pauses)"
