#!/usr/bin/env bash
# Keys tapped while the logo movie plays, which no key stops, do nothing after
# it: the title shows and stays, neither the level select (Return) nor the
# credits (F1) open on its first frame.
source "$(dirname "$0")/lib.sh"
e2e_need
[ -e "$QUILLBY_STAGE_DIR/dat/movie/logo.wmv" ] || { e2e_log "no logo movie in this data tree"; exit 0; }
e2e_start_x 800x600
e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title
e2e_launch
e2e_wait_window

# The logo is much brighter than the loading picture (under 1% mean brightness).
logo_showing() {
  local shot mean
  shot=$(e2e_capture) || return 1
  e2e_matches "$shot" title 1 && return 1
  mean=$(identify -format '%[fx:mean]' "$shot")
  awk -v m="$mean" 'BEGIN{exit !(m > 0.02)}'
}
deadline=$((SECONDS + 30))
until logo_showing; do
  [ "$SECONDS" -le "$deadline" ] || e2e_fail "the logo never showed"
  sleep 0.05
done
e2e_key Return F1
if ! logo_showing; then
  e2e_log "the logo ended before the keys were up: nothing to judge"
  exit 0
fi
e2e_log "Return and F1 tapped during the logo"

e2e_wait_scene title 30 1
sleep 1.5
shot=$(e2e_capture)
e2e_matches "$shot" title 1 || e2e_fail "the title gave way to another scene after the logo"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
