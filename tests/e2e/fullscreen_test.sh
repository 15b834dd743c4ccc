#!/usr/bin/env bash
# A settings file asking for full screen: the window covers the whole screen and
# shows the picture scaled to its height with the aspect kept, black bars beside it.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 1024x600
e2e_start_wm
e2e_stage "$(e2e_settings_bytes 10 1 1 0 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title
e2e_launch
e2e_wait_window

# The title scaled from 640x480 to 800x600 sits at x 112, with bars of 112 pixels;
# sampled back down it must give the render again.
deadline=$((SECONDS + 30))
while :; do
  [ "$SECONDS" -le "$deadline" ] || e2e_fail "the scaled title never showed (last: $differing pixels off)"
  kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "the game ended"
  screen=$(e2e_capture root)
  read -r w h < <(identify -format '%w %h\n' "$screen")
  [ "$w.$h" = "1024.600" ] || e2e_fail "the screen capture is ${w}x$h"
  e2e_convert "$screen[800x600+112+0]" +repage -sample 640x480! "$E2E_WORK/picture.png"
  differing=$(e2e_differing "$E2E_WORK/picture.png" "$E2E_REF/title.png" 6%)
  [ "$differing" -le $((640 * 480 * 10 / 1000)) ] && break
  sleep 0.2
done
e2e_log "on screen: the title scaled to 800x600 ($differing pixels off)"

read -r w h x y < <(e2e_geometry)
[ "$w $h $x $y" = "1024 600 0 0" ] || e2e_fail "the window is ${w}x$h at ($x, $y), not the whole screen"
for bar in 112x600+0+0 112x600+912+0; do
  level=$(identify -format '%[fx:maxima]' "$screen[$bar]")
  awk -v m="$level" 'BEGIN{exit !(m < 0.01)}' || e2e_fail "the bar $bar is not black (max $level)"
done

e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
