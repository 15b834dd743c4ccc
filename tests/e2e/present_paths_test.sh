#!/usr/bin/env bash
# The two ways the window shows a frame: through a renderer's textures, the path
# of machines with a GPU, forced here onto Mesa's software OpenGL, and through the
# window surface. In a window both show the rendered frame pixel for pixel; in
# full screen both show it scaled with its aspect kept between black bars, and
# the same picture; both end cleanly when the window is closed.
source "$(dirname "$0")/lib.sh"
e2e_need
[ -x "${QUILLBY_PRESENT_FRAMES:-}" ] || e2e_fail "no present_frames at ${QUILLBY_PRESENT_FRAMES:-}"
e2e_references title
picture="$E2E_REF/title.png"

# Shows the picture through a path (texture or surface) in a mode (window or full).
present() {
  (exec env SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$QUILLBY_PRESENT_FRAMES" "$1" "$2" "$picture") >"$E2E_WORK/present.log" 2>&1 &
  E2E_GAME_PID=$!
  e2e_wait_window
}

# Pixels of two pictures (or their given parts) differing by more than the fuzz.
differing() {
  local n
  n=$(compare -metric AE -fuzz "$3" "$1" "$2" null: 2>&1 >/dev/null || true)
  [[ "$n" =~ ^[0-9]+$ ]] && echo "$n" || echo 999999999
}

# Closes the window; the program must end with exit code 0.
close_cleanly() {
  e2e_close_window
  e2e_wait_exit 20
  [ "$E2E_EXIT" = 0 ] || e2e_fail "$1: exit code $E2E_EXIT: $(cat "$E2E_WORK/present.log")"
}

# In a window: the capture is the picture itself.
e2e_start_x 800x600
for path in texture surface; do
  present "$path" window
  deadline=$((SECONDS + 30))
  while :; do
    [ "$SECONDS" -le "$deadline" ] || e2e_fail "$path, window: the picture never showed ($off pixels off)"
    shot=$(e2e_capture) && off=$(differing "$shot" "$picture" 0) && [ "$off" = 0 ] && break
    sleep 0.2
  done
  e2e_log "$path, window: the picture pixel for pixel"
  close_cleanly "$path, window"
done
e2e_stop_x

# In full screen, on a wide and on a tall screen: the picture's place, black bars
# around it, the picture averaged back to its size, and both paths alike. The fuzz
# allows for the texture path's smooth scaling, which shades every sharp edge.
for screen in "1920 1080 1440x1080+240+0" "1280 1024 1280x960+0+32"; do
  read -r sw sh rect <<<"$screen"
  read -r rw rh rx ry < <(echo "$rect" | tr 'x+' '  ')
  bars=()
  [ "$rx" -gt 0 ] && bars+=("${rx}x${sh}+0+0" "${rx}x${sh}+$((rx + rw))+0")
  [ "$ry" -gt 0 ] && bars+=("${sw}x${ry}+0+0" "${sw}x${ry}+0+$((ry + rh))")
  e2e_start_x "${sw}x$sh"
  e2e_start_wm
  for path in texture surface; do
    present "$path" full
    deadline=$((SECONDS + 30))
    while :; do
      [ "$SECONDS" -le "$deadline" ] || e2e_fail "$path, ${sw}x$sh: the scaled picture never showed ($off pixels off)"
      if shot=$(e2e_capture root); then
        e2e_convert "$shot[$rect]" +repage -scale 640x480! "$E2E_WORK/sampled.png"
        off=$(differing "$E2E_WORK/sampled.png" "$picture" 15%)
        [ "$off" -le $((640 * 480 / 100)) ] && break
      fi
      sleep 0.2
    done
    read -r w h x y < <(e2e_geometry)
    [ "$w $h $x $y" = "$sw $sh 0 0" ] || e2e_fail "$path: the window is ${w}x$h at ($x, $y), not the whole screen"
    for bar in "${bars[@]}"; do
      level=$(identify -format '%[fx:maxima]' "$shot[$bar]")
      awk -v m="$level" 'BEGIN{exit !(m < 0.01)}' || e2e_fail "$path, ${sw}x$sh: the bar $bar is not black (max $level)"
    done
    cp "$shot" "$E2E_WORK/full-$path.png"
    e2e_log "$path, ${sw}x$sh: the picture at $rect ($off pixels off when made small again)"
    close_cleanly "$path, ${sw}x$sh"
  done
  # The texture path scales smoothly and the surface path by nearest pixel; made
  # small again by averaging, their pictures part only along sharp edges.
  for path in texture surface; do
    e2e_convert "$E2E_WORK/full-$path.png[$rect]" +repage -scale 640x480! "$E2E_WORK/small-$path.png"
  done
  off=$(differing "$E2E_WORK/small-texture.png" "$E2E_WORK/small-surface.png" 10%)
  e2e_log "${sw}x$sh: the two paths' pictures differ in $off pixels"
  [ "$off" -le $((640 * 480 * 3 / 100)) ] || e2e_fail "${sw}x$sh: the two paths' pictures differ in $off pixels"
  e2e_stop_x
done
