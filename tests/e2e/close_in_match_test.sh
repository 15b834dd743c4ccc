#!/usr/bin/env bash
# The window closed by the window manager in the middle of a 1P match: the game
# ends with 0 and writes its settings. The file it was given has bare line feeds
# and a stray extra line, so only a fresh write gives the game's own CR LF form.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
e2e_stage '5\n0\n1\n1\n3\n0\n1\n2\n4\n5\n11\n3\n0\n1\n2\n4\n5\n11\n99\n'
e2e_references title match
e2e_launch
e2e_wait_window

e2e_wait_scene title 30 1
e2e_key Return Return z  # 1 player, the first level, the mouse
e2e_wait_scene match 20 60
sleep 1
e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed in a match"
e2e_expect_settings "$(e2e_settings_bytes 5 0 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
