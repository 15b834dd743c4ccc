#!/usr/bin/env bash
# The options changed by keyboard (win points up to 15, sound effects off), then
# the title's quit item: the game ends with 0 and has saved exactly the new values.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title options
e2e_launch
e2e_wait_window

e2e_wait_scene title 30 1
e2e_key Down Down Down Return
e2e_wait_scene options 5 1
e2e_key Down Down Right  # win points: 10 -> 15
e2e_key Up Right         # sound effects: on -> off
e2e_key Escape           # back to the title, its cursor still on options
e2e_wait_scene title 5 50  # the render lights 1 PLAYER, here OPTIONS is lit
e2e_key Down Return      # quit

e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after quitting from the title"
e2e_expect_settings "$(e2e_settings_bytes 15 1 0 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
