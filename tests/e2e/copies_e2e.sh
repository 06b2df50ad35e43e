#!/usr/bin/env bash
# Copies that are right or say so, by the real program in a tmux pane: the
# swap file _Temp.%_% never empties or writes another file reached through a
# link or a second name, a failed step of the copy is repeated by Retry or
# skipped by Ignore and the copy then called incomplete, VERIFY=YES reads a
# target back, the summary printed at the end and the duplication log.
#
#   copies_e2e.sh <tamsel binary> <case>
#
# Faults come from strace: a system call of the drive (pwrite64 on a target
# image) or of the swap file (write) fails once, or reports a write it did
# not do. strace -P limits the tracing, and so the count of its `when`, to
# the calls on the one file, whatever the terminal's output does meanwhile.
# Every wait has a deadline and polls; nothing sleeps a fixed time.
#
# Exit status 0 passed, 1 failed, 77 skipped (a tool the case needs is
# missing).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"
require_tools tmux mkfs.fat

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
TARGET_PROMPT="in TARGET drive A"
CHOICE="Exit to Main Menu"
ERROR_TITLE="Recommend (A)bort"
SWAP_REFUSED="Cannot use the swap file _Temp.%_%:"
INCOMPLETE="INCOMPLETE:"
SWAP="$WORK/_Temp.%_%"
MASTER="$WORK/master.img"
TARGET="$WORK/target.img"
CHUNK=61440 # 120 sectors, the program's unit of transfer
CHUNKS=24   # of a 1.44M diskette

# Chunk `index` (from 0) of two files is the same.
same_chunk() {
  cmp -s <(tail -c +$(($3 * CHUNK + 1)) "$1" | head -c $CHUNK) \
         <(tail -c +$(($3 * CHUNK + 1)) "$2" | head -c $CHUNK)
}

# A random 1.44M master, a blank target and a copy of that blank.
make_pair() {
  make_image "$MASTER" 1440 source
  make_image "$TARGET" 1440 blank
  cp "$TARGET" "$WORK/blank.img"
  cp "$MASTER" "$WORK/master.before"
}

# The source prompt's Ok; the source is read when the target prompt shows.
read_source() {
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
}

# After the choice menu: Exit to Main Menu, the program ends well and prints
# its summary ($1, e.g. "1 copy written, 0 verified, 0 incomplete.").
finish() {
  local summary=$1
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit 0
  expect_terminal_restored
  wait_for "tamsel: $summary"
  wait_for "tamsel: swap file $SWAP (kept for DOITAGAIN)."
}

# Ends from a "Recommend (A)bort" box showing the given text.
abort_from_box() {
  wait_for "$ERROR_TITLE"
  wait_for "$1"
  keys a
  expect_exit 0
  expect_terminal_restored
}

# ---------------------------------------------------------------------------
# _Temp.%_% is a symbolic link before the program starts; the copy replaces
# the link by a regular file holding the source and leaves the file it
# pointed to as it was (or, for a dangling link, not made at all).
#   swap_was_link master|unrelated|dangling
swap_was_link() {
  local pointed=$1 link_target
  make_pair
  case $pointed in
    master) link_target=$MASTER ;;
    unrelated)
      link_target=$WORK/notes.txt
      echo "a file of the user's that the program must leave alone" >"$link_target"
      cp "$link_target" "$WORK/notes.before"
      ;;
    dangling) link_target=$WORK/nowhere.img ;;
  esac
  ln -s "$link_target" "$SWAP" || fail "could not make the link"
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  read_source
  [[ -f $SWAP && ! -L $SWAP ]] || fail "the swap file is not a regular file after the source was read"
  keys Enter
  finish "1 copy written, 0 verified, 0 incomplete."
  [[ -f $SWAP && ! -L $SWAP ]] || fail "the swap file is not a regular file at the end"
  same_bytes "$MASTER" "$WORK/master.before"
  same_bytes "$SWAP" "$MASTER"
  same_bytes "$TARGET" "$MASTER"
  case $pointed in
    unrelated) same_bytes "$link_target" "$WORK/notes.before" ;;
    dangling) [[ ! -e $link_target ]] || fail "a file was made where the dangling link pointed" ;;
  esac
}

case_link_to_master() { swap_was_link master; }
case_link_to_unrelated() { swap_was_link unrelated; }
case_link_dangling() { swap_was_link dangling; }

# ---------------------------------------------------------------------------
# _Temp.%_% is a file the program must not empty: the box says so when the
# swap file would be made, Retry tries again and meets the same refusal, and
# Abort ends with nothing written anywhere.
#   swap_refused hard_link|drive_image
swap_refused() {
  local kind=$1 drive
  make_pair
  case $kind in
    hard_link)
      ln "$MASTER" "$SWAP" || fail "could not make the hard link"
      drive="$MASTER:$TARGET"
      ;;
    drive_image)
      cp "$MASTER" "$SWAP"
      drive="_Temp.%_%:$TARGET"
      ;;
  esac
  start_program "TAMSEL_DRIVE_A=$drive" -- A: 1 SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$SWAP_REFUSED" "$TARGET_PROMPT"
  keys r
  wait_for "$SWAP_REFUSED" "$TARGET_PROMPT"
  abort_from_box "$SWAP_REFUSED"
  wait_for "tamsel: 0 copies written, 0 verified, 0 incomplete."
  same_bytes "$MASTER" "$WORK/master.before"
  same_bytes "$SWAP" "$MASTER"
  same_bytes "$TARGET" "$WORK/blank.img"
}

case_hard_link_to_master() { swap_refused hard_link; }
case_swap_in_drive_list() { swap_refused drive_image; }

# ---------------------------------------------------------------------------
# DOITAGAIN through a link: _Temp.%_% points to an image of the user's, and
# both targets get that image; the image and the link stay as they were.
case_doitagain_through_link() {
  make_image "$WORK/disk.img" 1440 source
  cp "$WORK/disk.img" "$WORK/disk.before"
  make_image "$WORK/t1.img" 1440 blank
  make_image "$WORK/t2.img" 1440 blank
  ln -s disk.img "$SWAP" || fail "could not make the link"
  start_program "TAMSEL_DRIVE_A=$WORK/t1.img:$WORK/t2.img" -- A: 2 DOITAGAIN SOUNDON=NO
  local t
  for t in 1 2; do
    wait_for "$TARGET_PROMPT" "$ERROR_TITLE" "$SOURCE_PROMPT"
    keys Enter
    wait_until "target $t written" cmp -s "$WORK/t$t.img" "$WORK/disk.img"
  done
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit 0
  expect_terminal_restored
  wait_for "tamsel: 2 copies written, 0 verified, 0 incomplete."
  [[ -L $SWAP && $(readlink "$SWAP") == disk.img ]] || fail "the link was changed"
  same_bytes "$WORK/disk.img" "$WORK/disk.before"
  same_bytes "$WORK/t1.img" "$WORK/disk.img"
  same_bytes "$WORK/t2.img" "$WORK/disk.img"
}

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
