#!/usr/bin/env bash
# The road of a 1P game by keyboard: the title, the level select, the character
# select and the VS intro into a match; Esc pauses it, and the pause screen's
# second answer leads back to the title.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title level_select select_1p vs_intro match pause
e2e_launch
e2e_wait_window

# Static screens must match closely; the character select walks its mouse, the
# intro scrolls its bands, and a match and its frozen backdrop move players and ball.
e2e_wait_scene title 30 1
e2e_key Return
e2e_wait_scene level_select 5 1
e2e_key Return
e2e_wait_scene select_1p 5 30
e2e_key Return
e2e_wait_scene vs_intro 5 30 25%
e2e_wait_scene match 15 60
e2e_key Escape
e2e_wait_scene pause 5 60
e2e_key Down Return
e2e_wait_scene title 5 1

e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
