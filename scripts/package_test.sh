#!/usr/bin/env bash
# The Debian package as a player meets it: installed, started from its launcher
# under Xvfb by a throwaway non-root user, an option changed on the options
# screen, the window closed as a window manager does, that user's own settings
# file checked, started again to see the option held, then the package removed.
#   scripts/package_test.sh [build folder, default build]
# Needs root (dpkg and a user of its own); without it, says so and skips. The
# build folder needs the package (`cmake --build build --target package`) and
# the tests built (render_scenes, e2e_wm_close), as scripts/test.sh leaves it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped, it needs root to install the package and add a user"
  exit 0
fi
deb=$(ls "$build"/package/quillby_*.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || { echo "package test: no .deb in $build/package" >&2; exit 1; }
if dpkg-query -W -f='${Status}' quillby 2>/dev/null | grep -q 'install ok installed'; then
  echo "package test: quillby is installed already; remove it first (dpkg -r quillby)" >&2
  exit 1
fi

export QUILLBY_STAGE_DIR="$build/game"
export QUILLBY_RENDER_SCENES="$build/tools/render_scenes"
export QUILLBY_WM_CLOSE="$build/tests/e2e/e2e_wm_close"
source tests/e2e/lib.sh

player="quillby-test-$$"
home="$E2E_WORK/home"
E2E_GAME="$home/.local/share/quillby"  # the launcher's folder for this user
installed=""

# Takes the package and the user away again, whatever happened, then the
# shared clean-up of the X server and the case's folder.
package_cleanup() {
  local rc=$?
  if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
    kill "$E2E_GAME_PID" 2>/dev/null || true  # a user with a process left cannot be deleted
    wait "$E2E_GAME_PID" 2>/dev/null || true
  fi
  E2E_GAME_PID=""
  [ -n "$installed" ] && dpkg -r quillby >/dev/null 2>&1 || true
  id "$player" >/dev/null 2>&1 && userdel "$player" 2>/dev/null || true
  (exit "$rc")
  e2e_cleanup
}
trap package_cleanup EXIT

# Starts the installed launcher as the throwaway user, as a desktop would: by
# its name on the path, with nothing of root's environment. Every step execs,
# so the game keeps the process id xdotool looks its window up by.
launch_as_player() {
  setpriv --reuid="$player" --regid="$player" --clear-groups \
    env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/games:/usr/bin:/bin SDL_AUDIODRIVER=dummy \
    quillby >>"$E2E_WORK/game.log" 2>&1 &
  E2E_GAME_PID=$!
}

# Title, then the options, where the given keys change values; then the window
# manager's close, which saves the settings. The options screen must match its
# render, which shows the default values, within the given per-mille of pixels.
change_options() {
  local permille=$1
  shift
  launch_as_player
  e2e_wait_window
  e2e_wait_scene title 30 1
  e2e_key Down Down Down Return
  e2e_wait_scene options 5 "$permille"
  e2e_key "$@"
  e2e_close_window
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after the window was closed"
}

e2e_need
command -v setpriv >/dev/null || e2e_fail "setpriv is missing"
apt-get install -y -qq --no-install-recommends "$deb" >"$E2E_WORK/apt.log" 2>&1 ||
  e2e_fail "installing $deb: $(cat "$E2E_WORK/apt.log")"
installed=1
for f in /usr/games/quillby /usr/lib/games/quillby/quillby /usr/share/games/quillby/dat/image/bg/menu.png \
         /usr/share/games/quillby/setting/myset.dat /usr/share/applications/quillby.desktop \
         /usr/share/icons/hicolor/128x128/apps/quillby.png; do
  [ -e "$f" ] || e2e_fail "the package did not install $f"
done

mkdir -p "$home"
chmod 711 "$E2E_WORK"
useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin --user-group "$player"
chown "$player:" "$home"

e2e_start_x 800x600
e2e_references title options

# First start: the folder is made, the settings seeded from the default, and
# the win points go from 10 to 15.
change_options 1 Down Down Right
[ "$(readlink "$E2E_GAME/dat")" = /usr/share/games/quillby/dat ] || e2e_fail "the game folder's dat/ is not the shared one"
[ "$(stat -c %U "$E2E_GAME/setting/myset.dat")" = "$player" ] || e2e_fail "the settings file is not the player's"
e2e_expect_settings "$(e2e_settings_bytes 15 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
cmp -s /usr/share/games/quillby/setting/myset.dat setting/myset.dat || e2e_fail "the shared default settings changed"

# Second start: the file is the player's and is not seeded again, so the 15
# holds (lit on the options screen instead of the render's 10) beside a new
# change, sound effects off.
change_options 30 Down Right
e2e_expect_settings "$(e2e_settings_bytes 15 1 0 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"

dpkg -r quillby >/dev/null
installed=""
dpkg-query -W -f='${Status}' quillby 2>/dev/null | grep -q 'install ok installed' && e2e_fail "quillby is still installed"
for f in /usr/games/quillby /usr/lib/games/quillby /usr/share/games/quillby /usr/share/applications/quillby.desktop \
         /usr/share/icons/hicolor/128x128/apps/quillby.png; do
  [ ! -e "$f" ] || e2e_fail "$f is left after removing the package"
done
e2e_log "the package installed, played, kept the player's settings and went away"
