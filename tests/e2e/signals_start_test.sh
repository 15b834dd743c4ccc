#!/usr/bin/env bash
# SIGHUP (a closing terminal), SIGTERM and SIGINT (a session ending, Ctrl+C) on the
# real program while the logo movie plays and in the title: each ends the game in
# order with exit 0 and its settings written.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
settings="$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title

for sig in HUP TERM INT; do
  e2e_log "SIG$sig in the logo movie"
  e2e_start_for_exit "$settings"
  e2e_wait_logo
  e2e_signal_ends_in_order "$sig" "the logo movie" "$settings"
  e2e_log "SIG$sig in the title"
  e2e_start_for_exit "$settings"
  e2e_wait_scene title 30 1
  e2e_signal_ends_in_order "$sig" "the title" "$settings"
done
