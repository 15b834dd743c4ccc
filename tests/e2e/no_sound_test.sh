#!/usr/bin/env bash
# With no sound device the game plays on silent and says so in exactly one line:
# ALSA, given a configuration that knows no device, has nothing to open, and
# its own error lines must not reach the player.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
e2e_stage "$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
e2e_references title
: >"$E2E_WORK/no-devices.conf"
(cd "$E2E_GAME" && exec env SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$E2E_WORK/no-devices.conf" ./quillby) \
  >"$E2E_WORK/game.log" 2>&1 &
E2E_GAME_PID=$!
e2e_wait_window

e2e_wait_scene title 30 1
e2e_close_window
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
expected="Quillby: no sound device found, playing without sound."
[ "$(cat "$E2E_WORK/game.log")" = "$expected" ] ||
  e2e_fail "the game printed, instead of one line about the sound: $(cat "$E2E_WORK/game.log")"
