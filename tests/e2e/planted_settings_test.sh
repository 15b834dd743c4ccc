#!/usr/bin/env bash
# What others may leave in the settings folder, on the real program: a FIFO, a
# FIFO with a writer or a link to /dev/zero as the settings file read as no file
# (the window shows, the defaults apply) and are replaced by the written file; a
# link at the old temporary's name is never written through; a settings file kept
# behind a link in a dotfiles folder gets the new bytes and stays a link.
source "$(dirname "$0")/lib.sh"
e2e_need
e2e_start_x 800x600
zeros="$(e2e_settings_bytes 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)"
given="$(e2e_settings_bytes 10 1 1 1 3 0 1 2 4 5 11 3 0 1 2 4 5 11)"
given_lf='10\n1\n1\n1\n3\n0\n1\n2\n4\n5\n11\n3\n0\n1\n2\n4\n5\n11\n'  # a rewrite gives CR LF
outside_bytes='the player'"'"'s own file\n'

# Runs the game once, closing its window as soon as it shows.
run_and_close() {
  e2e_launch
  e2e_wait_window
  e2e_close_window
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT"
}

fresh() {
  rm -rf "$E2E_GAME" "$E2E_WORK/outside" "$E2E_WORK/dotfiles"
  e2e_stage "$1"
  printf '%b' "$outside_bytes" >"$E2E_WORK/outside"
}

expect_only_the_file() {
  [ -f "$E2E_GAME/setting/myset.dat" ] && [ ! -L "$E2E_GAME/setting/myset.dat" ] ||
    e2e_fail "the settings file is not a plain file"
  local left
  left=$(cd "$E2E_GAME/setting" && ls -A | grep -v -x -e myset.dat ${1:+-e "$1"} || true)
  [ -z "$left" ] || e2e_fail "left in the folder: $left"
}

for plant in fifo fifo_with_writer link_to_dev_zero; do
  e2e_log "the settings file is a $plant"
  fresh "$given"
  rm "$E2E_GAME/setting/myset.dat"
  case $plant in
    fifo) mkfifo "$E2E_GAME/setting/myset.dat" ;;
    fifo_with_writer)
      mkfifo "$E2E_GAME/setting/myset.dat"
      exec 5<>"$E2E_GAME/setting/myset.dat"
      printf '15\r\n1\r\n' >&5
      ;;
    link_to_dev_zero) ln -s /dev/zero "$E2E_GAME/setting/myset.dat" ;;
  esac
  run_and_close
  [ "$plant" = fifo_with_writer ] && exec 5>&-
  e2e_expect_settings "$zeros"
  expect_only_the_file
done

e2e_log "a link to an outside file at the old temporary's name"
fresh "$given"
ln -s "$E2E_WORK/outside" "$E2E_GAME/setting/myset.dat.tmp"
run_and_close
cmp -s <(printf '%b' "$outside_bytes") "$E2E_WORK/outside" || e2e_fail "the outside file was written"
[ -L "$E2E_GAME/setting/myset.dat.tmp" ] || e2e_fail "the planted link was removed"
e2e_expect_settings "$given"
expect_only_the_file myset.dat.tmp

e2e_log "the settings file is a link into a dotfiles folder"
fresh "$given"
mkdir "$E2E_WORK/dotfiles"
printf '%b' "$given_lf" >"$E2E_WORK/dotfiles/myset.dat"
chmod 600 "$E2E_WORK/dotfiles/myset.dat"
rm "$E2E_GAME/setting/myset.dat"
ln -s "$E2E_WORK/dotfiles/myset.dat" "$E2E_GAME/setting/myset.dat"
run_and_close
[ -L "$E2E_GAME/setting/myset.dat" ] || e2e_fail "the link was replaced"
cmp -s <(printf '%b' "$given") "$E2E_WORK/dotfiles/myset.dat" || e2e_fail "the link's target was not written"
[ "$(stat -c %a "$E2E_WORK/dotfiles/myset.dat")" = 600 ] || e2e_fail "the target lost its mode 600"
[ "$(ls -A "$E2E_WORK/dotfiles")" = myset.dat ] || e2e_fail "left beside the target: $(ls -A "$E2E_WORK/dotfiles")"
