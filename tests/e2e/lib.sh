# Shared steps of the end-to-end cases: a private Xvfb, the game staged in a
# temporary folder with a known settings file, key presses, window captures held
# against the headless renders, a window manager's close, and clean-up.
# Sourced by each *_test.sh; needs QUILLBY_STAGE_DIR, QUILLBY_RENDER_SCENES and
# QUILLBY_WM_CLOSE (ctest sets them).
set -euo pipefail

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillby-e2e.XXXXXX")
E2E_GAME="$E2E_WORK/game"
E2E_REF="$E2E_WORK/ref"
E2E_XVFB_PID=""
E2E_WM_PID=""
E2E_GAME_PID=""
E2E_WIN=""
E2E_EXIT=""

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }
e2e_fail() {
  e2e_log "FAIL: $*"
  exit 1
}

# Ends only the processes this case started, then removes its folder.
e2e_cleanup() {
  local rc=$?
  if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
    kill "$E2E_GAME_PID" 2>/dev/null || true
    wait "$E2E_GAME_PID" 2>/dev/null || true
  fi
  if [ -n "$E2E_WM_PID" ]; then
    kill "$E2E_WM_PID" 2>/dev/null || true
    wait "$E2E_WM_PID" 2>/dev/null || true
  fi
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
  fi
  if [ "$rc" -ne 0 ] && [ -n "${E2E_KEEP_DIR:-}" ]; then
    mkdir -p "$E2E_KEEP_DIR" && cp -r "$E2E_WORK"/. "$E2E_KEEP_DIR"/ 2>/dev/null || true
    e2e_log "kept the case's folder in $E2E_KEEP_DIR"
  fi
  rm -rf "$E2E_WORK"
  exit "$rc"
}
trap e2e_cleanup EXIT

e2e_need() {
  local tool
  for tool in Xvfb xdotool xwininfo xprop import compare identify; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing: run scripts/install-deps.sh"
  done
  [ -d "$QUILLBY_STAGE_DIR/dat" ] || e2e_fail "no staged game in $QUILLBY_STAGE_DIR"
  [ -x "$QUILLBY_RENDER_SCENES" ] || e2e_fail "no render_scenes at $QUILLBY_RENDER_SCENES"
  [ -x "$QUILLBY_WM_CLOSE" ] || e2e_fail "no wm_close at $QUILLBY_WM_CLOSE"
}

# A private X server of the given size on the first free display; no window
# manager, so the game's window and keyboard focus are ours to handle.
e2e_start_x() {
  local size=${1:-800x600} fifo="$E2E_WORK/displayfd"
  rm -f "$fifo"  # a case may start a second server after killing its first
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" \
    >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  local display
  read -r -t 15 display <"$fifo" || e2e_fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
  rm -f "$fifo"
  export DISPLAY=":$display"
  e2e_log "Xvfb $size on $DISPLAY"
}

# Ends this case's window manager and X server, for a case that starts another.
e2e_stop_x() {
  local pid
  for pid in "$E2E_WM_PID" "$E2E_XVFB_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  E2E_WM_PID=""
  E2E_XVFB_PID=""
}

# A window manager, for the cases that need one as a desktop has: full screen is
# the window manager's to grant.
e2e_start_wm() {
  command -v openbox >/dev/null || e2e_fail "openbox is missing: run scripts/install-deps.sh"
  openbox --sm-disable >"$E2E_WORK/wm.log" 2>&1 &
  E2E_WM_PID=$!
  local i
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  e2e_fail "the window manager did not start: $(cat "$E2E_WORK/wm.log")"
}

# The game folder: the staged program, its data tree (read only, so linked) and
# a settings folder holding exactly the given bytes.
e2e_stage() {
  local settings=$1
  mkdir -p "$E2E_GAME/setting"
  cp "$QUILLBY_STAGE_DIR/quillby" "$E2E_GAME/quillby"
  ln -s "$QUILLBY_STAGE_DIR/dat" "$E2E_GAME/dat"
  printf '%b' "$settings" >"$E2E_GAME/setting/myset.dat"
}

# A copy of the data tree of the game folder's own, for a case to damage.
e2e_own_data() {
  rm -f "$E2E_GAME/dat"
  cp -r "$QUILLBY_STAGE_DIR/dat" "$E2E_GAME/dat"
}

# The headless renders of the named scenes, the pictures the window must show.
e2e_references() {
  mkdir -p "$E2E_REF"
  "$QUILLBY_RENDER_SCENES" "$QUILLBY_STAGE_DIR" "$E2E_REF" "$@" >/dev/null
}

e2e_launch() {
  (cd "$E2E_GAME" && exec env SDL_AUDIODRIVER=dummy ./quillby) >"$E2E_WORK/game.log" 2>&1 &
  E2E_GAME_PID=$!
}

# Waits for the game's visible window, gives it the keyboard and notes its id.
# The platform may replace its first window while it picks a renderer, so the
# id counts only once it has stayed the same for a few polls.
e2e_wait_window() {
  local i seen="" steady=0
  for i in $(seq 1 100); do
    E2E_WIN=$(xdotool search --onlyvisible --pid "$E2E_GAME_PID" --name '^Quillby$' 2>/dev/null |
      tail -n 1 || true)
    if [ -n "$E2E_WIN" ] && [ "$E2E_WIN" = "$seen" ]; then steady=$((steady + 1)); else steady=0; fi
    seen=$E2E_WIN
    [ "$steady" -ge 3 ] && break
    kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window showed"
    sleep 0.1
  done
  [ "$steady" -ge 3 ] || e2e_fail "no steady Quillby window after 10 seconds"
  xdotool windowfocus "$E2E_WIN"
}

# The window's geometry as "W H X Y".
e2e_geometry() {
  xwininfo -id "$E2E_WIN" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
         /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w, h, x, y}'
}

# A key held for a few frames: the game reads the keyboard once a frame, so a
# press and release within one frame would go unseen.
e2e_key() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.08
    xdotool keyup "$key"
    sleep 0.08
  done
}

# ImageMagick's own convert, whatever else is called convert on the path.
e2e_convert() {
  if command -v convert-im6.q16 >/dev/null; then convert-im6.q16 "$@"; else convert "$@"; fi
}

# Captures the window into a file named by the time and prints its path.
e2e_capture() {
  local file
  file="$E2E_WORK/shot-$(date +%s%N).png"
  import -window "${1:-$E2E_WIN}" "$file" 2>/dev/null || return 1
  printf '%s\n' "$file"
}

# Pixels of two 640x480 pictures that differ by more than the fuzz, leaving out
# the corner where the frame-rate readout is drawn.
e2e_differing() {
  local a=$1 b=$2 fuzz=${3:-6%} top side
  top=$(compare -metric AE -fuzz "$fuzz" "$a[480x480+160+0]" "$b[480x480+160+0]" null: 2>&1 >/dev/null || true)
  side=$(compare -metric AE -fuzz "$fuzz" "$a[160x448+0+32]" "$b[160x448+0+32]" null: 2>&1 >/dev/null || true)
  [[ "$top" =~ ^[0-9]+$ && "$side" =~ ^[0-9]+$ ]] || { echo 307200; return; }
  echo $((top + side))
}

# Whether a capture shows the scene of the named reference: at most the given
# per-mille of its pixels may differ by more than the fuzz (moving sprites, the
# frozen court, the intro's half-transparent bands that follow the frame count).
e2e_matches() {
  local shot=$1 scene=$2 permille=${3:-5} fuzz=${4:-6%}
  local differing
  differing=$(e2e_differing "$shot" "$E2E_REF/$scene.png" "$fuzz")
  [ "$differing" -le $((640 * 480 * permille / 1000)) ]
}

# Waits until the window shows the scene, within the given seconds.
e2e_wait_scene() {
  local scene=$1 seconds=${2:-10} permille=${3:-5} fuzz=${4:-6%} deadline shot
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -le "$deadline" ]; do
    kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "the game ended while waiting for $scene"
    if shot=$(e2e_capture) && e2e_matches "$shot" "$scene" "$permille" "$fuzz"; then
      e2e_log "on screen: $scene ($(e2e_differing "$shot" "$E2E_REF/$scene.png" "$fuzz") pixels off)"
      return 0
    fi
    sleep 0.2
  done
  e2e_fail "the window never showed $scene (last capture differs in $(e2e_differing "$shot" "$E2E_REF/$scene.png" "$fuzz") pixels)"
}

# Closes the window as a window manager does.
e2e_close_window() { "$QUILLBY_WM_CLOSE" "$E2E_WIN" || e2e_fail "could not send WM_DELETE_WINDOW"; }

# Waits for the game to end and leaves its exit code in E2E_EXIT (not in a
# subshell: only this shell can wait for the game).
e2e_wait_exit() {
  local seconds=${1:-10} i
  for i in $(seq 1 $((seconds * 10))); do
    kill -0 "$E2E_GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$E2E_GAME_PID" 2>/dev/null && e2e_fail "the game still runs after $seconds seconds"
  E2E_EXIT=0
  wait "$E2E_GAME_PID" || E2E_EXIT=$?
  E2E_GAME_PID=""
  e2e_log "the game ended with exit code $E2E_EXIT"
}

# The settings file must hold exactly these bytes.
e2e_expect_settings() {
  local expected="$E2E_WORK/expected.dat"
  printf '%b' "$1" >"$expected"
  cmp "$expected" "$E2E_GAME/setting/myset.dat" ||
    e2e_fail "settings file: $(od -c "$E2E_GAME/setting/myset.dat" | head -n 5)"
}

# Eighteen values as the game writes them: CR LF after each, then an empty line.
e2e_settings_bytes() {
  local v out=""
  for v in "$@"; do out+="$v\\r\\n"; done
  printf '%s' "$out\\r\\n"
}

# ---- Ending the game from outside ---------------------------------------------
# A fresh game folder with the given settings, the game started and its window
# shown; the settings file is then removed (the game read it before its window
# showed), so the file found at the end is the one written at exit.
e2e_start_for_exit() {
  rm -rf "$E2E_GAME"
  e2e_stage "$1"
  e2e_launch
  e2e_wait_window
  rm "$E2E_GAME/setting/myset.dat"
}

# From the title into a 1P match: the first level, the mouse.
e2e_to_match_1p() {
  e2e_wait_scene title 30 1
  e2e_key Return Return z
  e2e_wait_scene match 20 60
}

# Waits for the logo movie: captures much brighter than the loading picture, and
# not yet the title.
e2e_wait_logo() {
  local deadline=$((SECONDS + ${1:-30})) shot mean
  while [ "$SECONDS" -le "$deadline" ]; do
    if shot=$(e2e_capture); then
      e2e_matches "$shot" title 1 && e2e_fail "the title showed before the logo was seen"
      mean=$(identify -format '%[fx:mean]' "$shot")
      awk -v m="$mean" 'BEGIN{exit !(m > 0.02)}' && { e2e_log "on screen: the logo movie"; return 0; }
    fi
    sleep 0.05
  done
  e2e_fail "the logo movie never showed"
}

# Whether the game's main thread is asleep in nanosleep. In play it never is (the
# frame wait reads the clock in a busy loop); the pause after a point sleeps.
e2e_main_thread_sleeps() {
  local task=/proc/$E2E_GAME_PID/task/$E2E_GAME_PID wchan call
  wchan=$(cat "$task/wchan" 2>/dev/null || true)
  [[ "$wchan" == *nanosleep* ]] && return 0
  read -r call _ <"$task/syscall" 2>/dev/null || return 1
  [ "$call" = 230 ] || [ "$call" = 35 ]  # clock_nanosleep, nanosleep on x86-64
}

# Waits, in a match, for the pause after a point: five samples in a row asleep.
e2e_wait_point_pause() {
  local deadline=$((SECONDS + ${1:-90})) run=0
  while [ "$SECONDS" -le "$deadline" ]; do
    kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "the game ended while waiting for a point"
    if e2e_main_thread_sleeps; then run=$((run + 1)); else run=0; fi
    [ "$run" -ge 5 ] && { e2e_log "in the pause after a point"; return 0; }
    sleep 0.01
  done
  e2e_fail "no pause after a point in ${1:-90} seconds"
}

# Sends the signal where the game stands, then: exit 0 and the settings written.
e2e_signal_ends_in_order() {
  local sig=$1 where=$2 settings=$3
  kill -s "$sig" "$E2E_GAME_PID"
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT after SIG$sig in $where"
  e2e_expect_settings "$settings"
}
