#!/usr/bin/env bash
# SIGHUP, SIGTERM and SIGINT on the real program in the 1.5-second pause after a
# point, found by the game's main thread sleeping there: each ends the game in
# order with exit 0 and its settings written.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
settings="$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title match

for sig in HUP TERM INT; do
  e2e_log "SIG$sig in the pause after a point"
  e2e_start_for_exit "$settings"
  e2e_to_match_1p
  e2e_wait_point_pause
  e2e_signal_ends_in_order "$sig" "the pause after a point" "$settings"
done
