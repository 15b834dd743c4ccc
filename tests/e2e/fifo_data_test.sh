#!/usr/bin/env bash
# A data file that is a FIFO with no writer: the real program opens its window,
# plays on without it, and ends with 0 at once when the window manager closes
# the window or SIGTERM arrives, whichever picture, movie, effect or track it is.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600

files=(dat/image/bg/loading.png dat/image/bg/menu.png dat/image/chara/nezumi.png dat/movie/logo.wmv
       dat/se/hit.wav dat/bgm/menu.ogg)

for file in "${files[@]}"; do
  for ending in wm_close sigterm; do
    e2e_log "case: $file as a FIFO, ended by $ending"
    rm -rf "$E2E_GAME"
    e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
    e2e_own_data
    rm "$E2E_GAME/$file"
    mkfifo "$E2E_GAME/$file"
    e2e_launch
    e2e_wait_window
    if [ "$ending" = wm_close ]; then e2e_close_window; else kill -TERM "$E2E_GAME_PID"; fi
    e2e_wait_exit 10
    [ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT with $file a FIFO, ended by $ending"
    [ -s "$E2E_GAME/setting/myset.dat" ] || e2e_fail "no settings written with $file a FIFO"
  done
done
