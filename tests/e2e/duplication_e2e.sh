#!/usr/bin/env bash
# Whole duplications by the real program in tmux, on diskette images made
# by mformat and mkfs.fat and filled by mcopy. Drive A: is fed with a stack
# of images, TAMSEL_DRIVE_A="master.img:t1.img:...", one per "Insert" prompt.
#
#   duplication_e2e.sh <tamsel binary> <case> [project version]
#
# Exit status 0 passed, 1 failed, 77 skipped (tmux, mtools or dosfstools
# missing).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
VERSION=${3:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
TARGET_PROMPT="in TARGET drive A"
CHOICE="Exit to Main Menu"
SIZE_ERROR="Either the disk drive is not ready or you have"
WARNING="This disk contains files."
SWAP="$WORK/_Temp.%_%"

# Source prompt's Ok, then the first target prompt once the source is read.
read_source() {
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$TARGET_PROMPT" "Recommend (A)bort"
}

# The target prompt's Ok; the copy is done when the next prompt or the
# choice menu shows, which the caller waits for.
ok_target() {
  wait_for "$TARGET_PROMPT"
  keys Enter
}

finish_from_choice() {
  wait_for "$CHOICE" "Recommend (A)bort"
  keys c
  expect_exit 0
}

# The statistics box from column 19, row 18 to column 62, row 22, after a
# target write: either empty (the write took less than a second) or the
# seconds, the disks per hour they give and the note on row 23. The note
# lies below the box, so an earlier write's note stays beside an empty box.
check_statistics() {
  local top bottom line r seconds perHour
  top=$(row 18)
  bottom=$(row 22)
  [[ ${top:18:44} =~ ^┌─{42}┐$ ]] || fail "no statistics box on row 18: \"${top:18:44}\""
  [[ ${bottom:18:44} =~ ^└─{42}┘$ ]] || fail "no statistics box on row 22: \"${bottom:18:44}\""
  for r in 19 20 21; do
    line=$(row "$r")
    [[ ${line:18:1} == "│" && ${line:61:1} == "│" ]] || fail "statistics box row $r is \"$line\""
  done
  line=$(row 19)
  if [[ ${line:19:42} =~ ^\ +$ ]]; then
    [[ $(row 21) != *"Disks Per Hour"* ]] || fail "disks per hour without a time"
    return 0
  fi
  [[ ${line:24} =~ ^"  Floppy Disk Time : "([0-9]+)" Seconds" ]] || fail "row 19 is \"$line\""
  seconds=${BASH_REMATCH[1]}
  line=$(row 21)
  [[ ${line:24} =~ ^"* Disks Per Hour   : "([0-9]+) ]] || fail "row 21 is \"$line\""
  perHour=${BASH_REMATCH[1]}
  ((seconds > 0 && perHour == 3600 / seconds)) || fail "$seconds seconds give $perHour disks per hour"
  line=$(row 23)
  [[ ${line:25:32} == " Based on actual disk write time" ]] || fail "row 23 is \"$line\""
}

case_three_copies() {
  make_master "$WORK/master.img" 1440
  local t
  for t in 1 2 3; do make_blank "$WORK/t$t.img" 1440; done
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/t1.img:$WORK/t2.img:$WORK/t3.img" -- A: 3
  wait_for "$SOURCE_PROMPT"
  wait_row_one "Copies requested: 3"
  read_source
  wait_row_one "Copies remaining 3"
  ok_target
  wait_row_one "Copies remaining 2"
  wait_for "$TARGET_PROMPT"
  check_statistics
  ok_target
  wait_row_one ""
  ok_target
  wait_for "$CHOICE" "Recommend (A)bort"
  check_statistics
  keys c
  expect_exit 0
  same_bytes "$SWAP" "$WORK/master.img"
  for t in 1 2 3; do same_bytes "$WORK/t$t.img" "$WORK/master.img"; done
}

# One copy of a master of the given size; the copy box names the type.
copy_one() {
  local kilobytes=$1 name=$2
  make_master "$WORK/master.img" "$kilobytes"
  make_blank "$WORK/t1.img" "$kilobytes"
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/t1.img" -- A:
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "Copying $name diskette to swap file" "Recommend (A)bort"
  wait_for "$TARGET_PROMPT" "Recommend (A)bort"
  keys Enter
  wait_for "Copying swap file to $name diskette" "Recommend (A)bort"
  finish_from_choice
  same_bytes "$SWAP" "$WORK/master.img"
  same_bytes "$WORK/t1.img" "$WORK/master.img"
}

# On a terminal of 24 rows, the default of most terminal emulators, the run
# shows the screen's first 24 rows: the titles on row 1, the statistics, the
# prompts and the choice menu all in sight.
case_three_copies_24_rows() { PANE_ROWS=24 case_three_copies; }

case_copy_360k() { copy_one 360 360K; }
case_copy_720k() { copy_one 720 720K; }
case_copy_1200k() { copy_one 1200 1.2M; }
case_copy_2880k() { copy_one 2880 2.88M; }

# A 720K diskette and an unformatted one offered for a 1.44M master: both
# refused by the size check, neither written.
case_wrong_targets() {
  make_master "$WORK/master.img" 1440
  make_blank "$WORK/small.img" 720
  head -c 1474560 /dev/zero >"$WORK/zero.img"
  cp "$WORK/small.img" "$WORK/small.before"
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/small.img:$WORK/zero.img" -- A: 2
  read_source
  wait_row_one "Copies remaining 2"
  ok_target
  wait_for "$SIZE_ERROR"
  wait_for " Error "
  wait_for "same size as the original."
  keys Enter
  wait_gone "$SIZE_ERROR"
  wait_row_one ""
  ok_target
  wait_for "$SIZE_ERROR" "Copying swap file"
  wait_for " Error "
  keys Enter
  finish_from_choice
  same_bytes "$WORK/small.img" "$WORK/small.before"
  cmp -s "$WORK/zero.img" <(head -c 1474560 /dev/zero) || fail "the unformatted target was written"
}

# A read-only image is a write-protected diskette: the error box, Abort
# ends the program, and the swap file holds the whole master for later.
case_read_only_target() {
  make_master "$WORK/master.img" 1440
  make_blank "$WORK/locked.img" 1440
  cp "$WORK/locked.img" "$WORK/locked.before"
  chmod a-w "$WORK/locked.img"
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/locked.img" -- A:
  read_source
  ok_target
  wait_for "Not able to write data"
  wait_for "You must abort..."
  wait_for "Recommend (A)bort"
  keys a
  expect_exit 2  # a copy error ended with Abort
  same_bytes "$WORK/locked.img" "$WORK/locked.before"
  same_bytes "$SWAP" "$WORK/master.img"
}

# Targets that hold files: the warning; No asks for another target, which
# is left as it was; Yes copies.
case_target_with_files() {
  make_master "$WORK/master.img" 1440
  make_used "$WORK/used1.img" 1440
  make_used "$WORK/used2.img" 1440
  cp "$WORK/used1.img" "$WORK/used1.before"
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/used1.img:$WORK/used2.img" -- A:
  read_source
  ok_target
  wait_for "$WARNING" "Copying swap file"
  wait_for "Overwrite?"
  keys M-n
  wait_gone "$WARNING"
  ok_target
  wait_for "$WARNING" "Copying swap file"
  keys M-y
  wait_for "Copying swap file to 1.44M diskette"
  finish_from_choice
  same_bytes "$WORK/used1.img" "$WORK/used1.before"
  same_bytes "$WORK/used2.img" "$WORK/master.img"
}

case_overwrite_yes() {
  make_master "$WORK/master.img" 1440
  make_used "$WORK/used1.img" 1440
  make_used "$WORK/used2.img" 1440
  start_program "TAMSEL_DRIVE_A=$WORK/master.img:$WORK/used1.img:$WORK/used2.img" -- A: 2 OVERWRITE=YES
  read_source
  ok_target
  wait_row_one "" "$WARNING" "Recommend (A)bort"
  ok_target
  wait_for "$CHOICE" "$WARNING" "Recommend (A)bort"
  keys c
  expect_exit 0
  same_bytes "$WORK/used1.img" "$WORK/master.img"
  same_bytes "$WORK/used2.img" "$WORK/master.img"
}

# DOITAGAIN writes a target from the swap file that an earlier run left:
# no source prompt, the drive holds only the target.
case_doitagain() {
  make_master "$WORK/master.img" 720
  make_blank "$WORK/t1.img" 720
  start_program "TAMSEL_DRIVE_A=$WORK/master.img" -- A:
  read_source
  keys q # Quit at the target prompt; the swap file stays
  expect_exit 0
  same_bytes "$SWAP" "$WORK/master.img"

  start_program "TAMSEL_DRIVE_A=$WORK/t1.img" -- A: 1 DOITAGAIN
  wait_for "$TARGET_PROMPT" "$SOURCE_PROMPT" "Recommend (A)bort"
  keys Enter
  wait_for "Copying swap file to 720K diskette"
  finish_from_choice
  same_bytes "$WORK/t1.img" "$WORK/master.img"
}

# An empty drive and a diskette without a DOS parameter block: the source
# prompt comes back each time. The third diskette is the master, so the
# target prompt after the third Ok shows that the first two came back. The
# prompt that comes back looks like the one answered: each Ok waits until
# the program has taken the one before and waits again.
case_source_not_ready() {
  make_master "$WORK/master.img" 1440
  head -c 1474560 /dev/urandom >"$WORK/foreign.img"
  start_program "TAMSEL_DRIVE_A=$WORK/missing.img:$WORK/foreign.img:$WORK/master.img" -- A:
  local turn
  wait_for "$SOURCE_PROMPT" "Copying" "Recommend (A)bort"
  for turn in 1 2; do
    press_and_settle Enter
    wait_for "$SOURCE_PROMPT" "Copying" "Recommend (A)bort"
  done
  keys Enter
  wait_for "$TARGET_PROMPT" "Recommend (A)bort"
  same_bytes "$SWAP" "$WORK/master.img"
  keys q
  expect_exit 0
}

# A mistyped image path: the prompt comes back with the path that does not
# exist on the status row (row 25); once the image is there, the next Ok
# reads it and the row is cleared. On a terminal of 24 rows the status row
# comes into sight, on the last row, while it carries the reason, and the
# background's bottom frame (screen row 24) stands there again once it goes.
case_mistyped_image() {
  local last=${PANE_ROWS:-25} idle=""
  ((last == 25)) || idle="└$(printf '─%.0s' {1..78})┘"
  make_master "$WORK/master.img" 1440
  start_program "TAMSEL_DRIVE_A=$WORK/mastr.img" -- A:
  wait_for "$SOURCE_PROMPT"
  wait_row "$last" "$idle"
  keys Enter
  wait_row "$last" "Drive A: $WORK/mastr.img does not exist." "Copying" "Recommend (A)bort"
  screen | grep -qF "$SOURCE_PROMPT" || fail "the source prompt did not come back"
  mv "$WORK/master.img" "$WORK/mastr.img"
  keys Enter
  wait_for "$TARGET_PROMPT" "Recommend (A)bort"
  wait_row "$last" "$idle"
  same_bytes "$SWAP" "$WORK/mastr.img"
  keys q
  expect_exit 0
}
case_mistyped_image_24_rows() { PANE_ROWS=24 case_mistyped_image; }

# Quit at a source prompt that came back ends the program: exit status 0,
# nothing read.
case_source_quit() {
  head -c 1474560 /dev/zero >"$WORK/foreign.img"
  start_program "TAMSEL_DRIVE_A=$WORK/foreign.img" -- A:
  wait_for "$SOURCE_PROMPT"
  press_and_settle Enter
  wait_for "$SOURCE_PROMPT" "Copying" "Recommend (A)bort"
  keys q
  expect_exit 0
  [[ ! -e $SWAP ]] || fail "a swap file was made from a diskette that is not ready"
}

# The information options and the drive check need no terminal: they answer
# before the screen would start, so they are run straight, without tmux, in
# a session of their own without a controlling terminal (where setsid is
# there), so that a run that gets past them finds no terminal to take.
run_plain() {
  local session=()
  command -v setsid >/dev/null 2>&1 && session=(setsid -w)
  "${session[@]}" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr"
  echo $?
}

case_help_version() {
  local status
  status=$(cd "$WORK" && run_plain env -u TAMSEL_DRIVE_A -u TAMSEL_DRIVE_B "$BIN" --help)
  [[ $status == 0 ]] || fail "--help ended with $status"
  [[ ! -s $WORK/stderr ]] || fail "--help wrote to standard error: $(cat "$WORK/stderr")"
  local needed
  for needed in "Usage: tamsel" TAMSEL_DRIVE_A TAMSEL_DRIVE_B SOUNDON=NO OVERWRITE=YES DOITAGAIN \
    "_Temp.%_%" WQ.INI "Exit status"; do
    grep -qF -- "$needed" "$WORK/stdout" || fail "--help does not mention $needed"
  done
  status=$(cd "$WORK" && run_plain "$BIN" B: 3 --version)
  [[ $status == 0 ]] || fail "--version ended with $status"
  [[ $(cat "$WORK/stdout") =~ ^tamsel\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed \"$(cat "$WORK/stdout")\""
  [[ -z $VERSION || $(cat "$WORK/stdout") == "tamsel $VERSION" ]] ||
    fail "--version printed \"$(cat "$WORK/stdout")\", the project is at $VERSION"
  [[ ! -e $SWAP ]] || fail "an information option made a swap file"
}

# A mistyped argument: one line naming it and the pointer to --help on
# standard error, exit status 2, before the drives, the terminal or the swap
# file are touched (no terminal in this run, no drive behind A:).
case_unknown_argument() {
  local status expected
  local -A cases=(
    ["A: 3 verify=yes"]="tamsel: unknown argument 'verify=yes'; did you mean VERIFY=YES?"
    ["FOO"]="tamsel: unknown argument 'FOO': the first argument is the drive, A: or B:"
    ["A: --bogus"]="tamsel: unknown argument '--bogus': the second argument is the number of copies, 1 to 99"
  )
  local line
  for line in "${!cases[@]}"; do
    # shellcheck disable=SC2086  # the command line is split into its arguments
    status=$(cd "$WORK" && run_plain env TAMSEL_DRIVE_A="$WORK/none.img" "$BIN" $line)
    [[ $status == 2 ]] || fail "tamsel $line: exit status $status, expected 2"
    expected=$(printf '%s\nTry '"'"'tamsel --help'"'"'.' "${cases[$line]}")
    [[ $(cat "$WORK/stderr") == "$expected" ]] || fail "tamsel $line wrote \"$(cat "$WORK/stderr")\""
    [[ ! -s $WORK/stdout ]] || fail "tamsel $line wrote to standard output"
  done
  [[ ! -e $SWAP ]] || fail "a refused command line made a swap file"
}

# An unset drive variable whose default device does not exist: the message
# on standard error, exit status 1, before any screen.
case_no_drive() {
  local letter device
  if [[ ! -e /dev/fd0 ]]; then
    letter=A device=/dev/fd0
  elif [[ ! -e /dev/fd1 ]]; then
    letter=B device=/dev/fd1
  else
    echo "both /dev/fd0 and /dev/fd1 exist here: no drive can be missing: skipped"
    exit 77
  fi
  local status
  status=$(cd "$WORK" && run_plain env -u TAMSEL_DRIVE_A -u TAMSEL_DRIVE_B "$BIN" "$letter:" 2)
  [[ $status == 1 ]] || fail "exit status $status, expected 1"
  grep -qF "TAMSEL_DRIVE_$letter" "$WORK/stderr" || fail "the message does not name the variable: $(cat "$WORK/stderr")"
  grep -qF "$device" "$WORK/stderr" || fail "the message does not name $device: $(cat "$WORK/stderr")"
  [[ ! -s $WORK/stdout ]] || fail "something was written to standard output"
  # A set variable lets the same command line past the check, here up to the
  # terminal test (no terminal in this run).
  (cd "$WORK" && run_plain env "TAMSEL_DRIVE_$letter=$WORK/none.img" "$BIN" "$letter:" 2 >/dev/null)
  ! grep -qF "TAMSEL_DRIVE_$letter" "$WORK/stderr" || fail "refused although TAMSEL_DRIVE_$letter is set"
}

# Started in a folder that has been removed: no swap file can be made there.
# A message on standard error and exit status 1, before any screen.
case_removed_folder() {
  local status
  mkdir "$WORK/gone"
  status=$(cd "$WORK/gone" && rmdir "$WORK/gone" &&
    run_plain env TAMSEL_DRIVE_A="$WORK/none.img" "$BIN" A: 1)
  [[ $status == 1 ]] || fail "exit status $status, expected 1"
  grep -qF "folder" "$WORK/stderr" || fail "the message does not name the folder: $(cat "$WORK/stderr")"
  ! grep -qF "terminate called" "$WORK/stderr" || fail "an exception left the program: $(cat "$WORK/stderr")"
  [[ ! -s $WORK/stdout ]] || fail "something was written to standard output"
}

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
case $CASE in
help_version | unknown_argument | no_drive | removed_folder) ;;
*) require_tools tmux mformat mcopy mkfs.fat ;;
esac
"case_$CASE"
echo "PASS ($CASE)"
