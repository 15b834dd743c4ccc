#!/usr/bin/env bash
# The X server ends under the game (a remote display dropped, a session's server
# gone): in the title and while the logo movie plays, the game saves its settings
# and ends by itself, with a non-zero status since its display was taken from it.
source "$(dirname "$0")/lib.sh"
e2e_need
settings="$(e2e_settings_bytes 15 0 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"

for where in title logo; do
  e2e_log "the X server killed in the $where"
  e2e_start_x 800x600
  [ "$where" = title ] && e2e_references title
  e2e_start_for_exit "$settings"
  if [ "$where" = title ]; then e2e_wait_scene title 30 1; else e2e_wait_logo; fi
  kill -KILL "$E2E_XVFB_PID"
  wait "$E2E_XVFB_PID" 2>/dev/null || true
  E2E_XVFB_PID=""
  e2e_wait_exit 20
  [ "$E2E_EXIT" = 1 ] || e2e_fail "exit code $E2E_EXIT after the display was lost in the $where"
  e2e_expect_settings "$settings"
  [ "$(ls "$E2E_GAME/setting")" = myset.dat ] || e2e_fail "left in the folder: $(ls "$E2E_GAME/setting")"
done
