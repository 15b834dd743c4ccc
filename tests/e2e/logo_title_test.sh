#!/usr/bin/env bash
# Start-up as a player sees it: the logo movie plays first, then the title shows,
# pixel for pixel the headless render of its frame but for the rate readout.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title
e2e_launch
e2e_wait_window
read -r w h _ _ < <(e2e_geometry)
[ "$w.$h" = "640.480" ] || e2e_fail "the window is ${w}x$h, not 640x480"

# Until the title shows, every capture is the loading picture (a small label on
# black, under 1% mean brightness) or the logo movie, which is much brighter.
logo_seen=0
deadline=$((SECONDS + 30))
while :; do
  [ "$SECONDS" -le "$deadline" ] || e2e_fail "the title never showed"
  shot=$(e2e_capture) || continue
  e2e_matches "$shot" title 1 && break
  mean=$(identify -format '%[fx:mean]' "$shot")
  awk -v m="$mean" 'BEGIN{exit !(m > 0.02)}' && logo_seen=1
  sleep 0.1
done
e2e_log "on screen: title"
if [ -e "$QUILLBY_STAGE_DIR/dat/movie/logo.wmv" ]; then
  [ "$logo_seen" = 1 ] || e2e_fail "the logo movie never showed before the title"
else
  e2e_log "no dat/movie/logo.wmv in this data tree: the logo part is not checked"
fi

# The title is drawn the same every frame: hold it against the render for a while,
# past the first rate readout at the fiftieth frame.
sleep 1.5
shot=$(e2e_capture)
differing=$(e2e_differing "$shot" "$E2E_REF/title.png" 2%)
[ "$differing" -le 64 ] || e2e_fail "the title differs from its render in $differing pixels"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
