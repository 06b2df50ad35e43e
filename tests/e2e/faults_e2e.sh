#!/usr/bin/env bash
# Faults met by the real program in a tmux pane, each checked for what the
# user sees and for what is left on disk: the swap file's file system filling
# up while a source is read, a target diskette that goes away in the middle of
# its write, a slow source whose progress bar must follow it, and a hang-up or
# termination in the middle of a copy.
#
#   faults_e2e.sh <tamsel binary> <case>
#
# Copies of image files are far too fast to be caught in the middle. The
# cases that must act during a copy run the program under strace, which holds
# every sector transfer of the drive (pread64 for a source, pwrite64 for a
# target) for a fixed time, so that a 2.88M copy takes several seconds; the
# script then polls the swap file, the target image or the progress bar and
# acts once the copy is known to be under way. Every wait has a deadline and
# polls; nothing sleeps a fixed time.
#
# Exit status 0 passed, 1 failed, 77 skipped (a tool the case needs is
# missing, or the machine does not allow it).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
DEADLINE_SECONDS=${TAMSEL_E2E_DEADLINE:-30}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"

MOUNTED=""
cleanup_case() { [[ -z $MOUNTED ]] || umount -l "$MOUNTED" 2>/dev/null; }
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
command -v mkfs.fat >/dev/null 2>&1 || skip "mkfs.fat (dosfstools) is not installed"

RUN=$WORK/run  # the program's current directory, where its swap file goes
mkdir "$RUN"

SIZE_144=1474560      # 24 chunks
SIZE_288=2949120      # 48 chunks
SWAP="$RUN/_Temp.%_%"

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
TARGET_PROMPT="Insert a blank formated diskette"
ERROR_TITLE="Recommend (A)bort"
CHOICE="Make new source disk"

# Starts the program in an 80 x 25 pane. $1: the drive variable's value;
# $2: what runs before the program in the pane's shell (a limit), may be
# empty; $3: what the program runs under (strace), may be empty.
start() {
  local drive=$1 before=$2 under=$3 command
  command="cd '$RUN' && stty -g >'$WORK/modes.before' && $before"
  command+=" env TAMSEL_DRIVE_A='$drive' $under '$BIN' A: 1 SOUNDON=NO 2>'$WORK/stderr';"
  command+=" echo \$? >'$WORK/status.tmp'; stty -g >'$WORK/modes.after';"
  command+=" mv '$WORK/status.tmp' '$WORK/status'; exec sleep 600"
  open_pane 80 25 "$command"
}

# The percentage shown by the progress bar on a row of the copy box.
percent_on_row() { screen | sed -n "$1p" | grep -o '[0-9]*%' | tr -d '%'; }
percent_at_least() {
  local p
  p=$(percent_on_row "$1")
  [[ -n $p ]] && ((p >= $2))
}

# A 2.88M source read slowly, from its prompt until the swap file holds
# `chunks` chunks.
slow_read_under_way() {
  local chunks=$1
  need_strace
  make_image "$WORK/source.img" 2880 source
  start "$WORK/source.img" "" "$(slowed pread64)"
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e o
  wait_until "chunk $chunks in the swap file" size_at_least "$SWAP" $((chunks * CHUNK))
}

# ---------------------------------------------------------------------------
# The swap file's file system fills up while the second source, a 2.88M one,
# is read; the first source's 1.44M copy on its target must stay whole. The
# error box names a write error of the disk, and below it the swap file with
# the system's reason, $3. $2 says what happens next:
# "grow" makes room (the tmpfs grows) and Retry writes the same chunk again,
# after which the whole source lands in the swap file, nothing shifted;
# "ignore" goes on to the next chunk, which fails too, and Abort ends.
swap_full() {
  local before=$1 then=$2 reason=$3
  make_image "$WORK/first.img" 1440 source
  make_image "$WORK/target.img" 1440 blank
  make_image "$WORK/second.img" 2880 source
  start "$WORK/first.img:$WORK/target.img:$WORK/second.img" "$before" ""
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e o
  wait_for "$TARGET_PROMPT"
  [[ $(file_size "$SWAP") == "$SIZE_144" ]] || fail "the first swap file holds $(file_size "$SWAP") bytes"
  tm send-keys -t e o
  wait_for "$CHOICE"
  cmp -s "$WORK/target.img" "$WORK/first.img" || fail "the target is not a copy of the first source"

  tm send-keys -t e B  # Make new source disk
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e o
  wait_for "$ERROR_TITLE"
  wait_for "Disk Write Error"
  # Below the message, the file and the system's reason.
  wait_for "_Temp.%_%: $reason"
  local message_row cause_row
  message_row=$(screen | grep -nF "Disk Write Error" | cut -d: -f1)
  cause_row=$(screen | grep -nF "_Temp.%_%: $reason" | cut -d: -f1)
  ((cause_row == message_row + 1)) || fail "the reason is on row $cause_row, the message on row $message_row"
  local full first_percent
  full=$(file_size "$SWAP")
  ((full > CHUNK && full < SIZE_288)) || fail "the swap file holds $full bytes when the error shows"
  same_prefix "$SWAP" "$WORK/second.img" $((full / CHUNK * CHUNK)) ||
    fail "the swap file does not hold the chunks read before it filled up"
  ! screen | grep -qF "$TARGET_PROMPT" || fail "a target is asked for"
  first_percent=$(percent_on_row 9)
  [[ -n $first_percent ]] || fail "no reading progress shown"

  if [[ $then == grow ]]; then
    mount -o remount,size=4000k "$RUN" || fail "the tmpfs could not grow"
    tm send-keys -t e r
    wait_for "$TARGET_PROMPT"
    cmp -s "$SWAP" "$WORK/second.img" || fail "after Retry the swap file is not the whole second source"
    tm send-keys -t e q
  else
    # Ignore goes on with the next chunk, which finds no room either.
    tm send-keys -t e i
    local until now
    until=$(deadline)
    while :; do
      now=$(percent_on_row 9)
      [[ -n $now ]] && ((now > first_percent)) && screen | grep -qF "$ERROR_TITLE" && break
      ((SECONDS < until)) || fail "after Ignore the reading did not go on to the next chunk's error"
      sleep 0.05
    done
    tm send-keys -t e a
  fi
  # Abort in a copy error box is a failed run; Quit at a prompt is not.
  if [[ $then == grow ]]; then expect_exit 0; else expect_exit 2; fi
  expect_terminal_restored
  cmp -s "$WORK/target.img" "$WORK/first.img" || fail "the target written before was changed"
  same_prefix "$SWAP" "$WORK/second.img" $(($(file_size "$SWAP") / CHUNK * CHUNK)) ||
    fail "the swap file left behind does not hold what was read"
}

# A tmpfs of 2000 KiB: room for a 1.44M image, not for a 2.88M one.
case_swap_full_tmpfs() {
  [[ $(id -u) == 0 ]] || skip "mounting a tmpfs needs root"
  mount -t tmpfs -o size=2000k tamsel-swap "$RUN" 2>/dev/null || skip "no tmpfs can be mounted here"
  MOUNTED=$RUN
  swap_full "" grow "No space left on device"
}

# A file-size limit of 2000 KiB: writing past it fails with EFBIG, and the
# program must not be killed by SIGXFSZ on the way.
case_swap_full_limit() {
  swap_full "ulimit -f 2000 &&" ignore "File too large"
}

# ---------------------------------------------------------------------------
# The target image disappears while it is written: the drive is not ready.
drive_empties() {
  local answer=$1
  need_strace
  make_image "$WORK/source.img" 2880 source
  make_image "$RUN/t.img" 2880 blank
  cp "$RUN/t.img" "$WORK/blank.img"
  # The target by a short relative name, so that the line naming it leaves
  # the box as narrow as before and the writing bar's percentage in sight.
  start "$WORK/source.img:t.img" "" "$(slowed pwrite64)"
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e o
  wait_for "$TARGET_PROMPT"
  tm send-keys -t e o
  wait_until "the third chunk of the target write" same_prefix "$RUN/t.img" "$WORK/source.img" $((3 * CHUNK))
  rm "$RUN/t.img"
  wait_for "$ERROR_TITLE"
  wait_for "Not reading drive."
  wait_for "t.img: No such file or directory"
  local shown
  shown=$(percent_on_row 13)
  [[ -n $shown ]] && ((shown < 100)) || fail "the write was not under way (${shown:-no}%)"

  if [[ $answer == abort ]]; then
    tm send-keys -t e a
    expect_exit 2  # the copy error was ended with Abort
    expect_terminal_restored
    cmp -s "$SWAP" "$WORK/source.img" || fail "the swap file is not intact after Abort"
    [[ ! -e $RUN/t.img ]] || fail "a target image was made up"
    return
  fi

  # Retry writes the same chunk again, which finds the drive still empty:
  # the same box shows again, so the wait is for the program to have taken
  # the key and to wait for the next.
  press_and_settle r
  wait_for "Not reading drive."
  [[ $(percent_on_row 13) == "$shown" ]] || fail "Retry went on to another chunk"
  # Another diskette is put in (a fresh blank at the same path): it is not
  # the one the pass began on, so Retry finds an invalid disk change instead
  # of going on with the chunk that failed, and Retry in that box writes the
  # new diskette from its first chunk.
  cp "$WORK/blank.img" "$RUN/t.img"
  tm send-keys -t e r
  wait_for "Invalid disk change."
  same_chunk "$RUN/t.img" "$WORK/blank.img" 0 || fail "the new diskette was written before the box"
  tm send-keys -t e r
  wait_gone "Invalid disk change."
  wait_for "$CHOICE" "Invalid disk change."
  ! screen | grep -qF "INCOMPLETE" || fail "a copy with every chunk written is called incomplete"
  cmp -s "$RUN/t.img" "$WORK/source.img" || fail "the new diskette is not a whole copy"
  cmp -s "$SWAP" "$WORK/source.img" || fail "the swap file changed"
  tm send-keys -t e C  # Exit to Main Menu
  expect_exit 0
  expect_terminal_restored
}

case_drive_empties_retry() { drive_empties retry; }
case_drive_empties_abort() { drive_empties abort; }

# ---------------------------------------------------------------------------
# A click while a source is read, then a key: nobody reads the mouse during
# copying, and the key must not wait behind the click: the question whether
# to quit comes after the chunk under way, and No lets the copy go on.
case_mouse_then_key_copying() {
  slow_read_under_way 2
  tm send-keys -t e -l $'\e[<0;40;20M'
  tm send-keys -t e -l $'\e[<0;40;20m'
  tm send-keys -t e x
  wait_for "Do you wish to quit?"
  local size
  size=$(file_size "$SWAP")
  ((size < SIZE_288)) || fail "the question came only after the whole source was read"
  tm send-keys -t e Escape  # No
  wait_for "$TARGET_PROMPT"
  cmp -s "$SWAP" "$WORK/source.img" || fail "the swap file is not the whole source after No"
  tm send-keys -t e q
  expect_exit 0
  expect_terminal_restored
}

# A slow source (each chunk takes longer than a frame of the screen): the
# bar follows the chunks read while the read goes on; no wait for a key
# comes between two chunks to bring the screen up to date.
case_progress_follows_slow_read() {
  slow_read_under_way 4
  # Three chunks of 48 are 6 %; the bar may be a chunk behind the file.
  wait_until "the bar showing three chunks read" percent_at_least 9 6
  local size
  size=$(file_size "$SWAP")
  ((size < SIZE_288)) || fail "the bar moved only once the whole source was read"
  kill -TERM "$(program_pid)"
  expect_exit 143
  expect_terminal_restored
}

# A signal to end in the middle of reading a source: the swap file is closed
# holding exactly the chunks read.
case_sigterm_reading() {
  slow_read_under_way 3
  local pid
  pid=$(program_pid) || fail "the program's process was not found"
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "_Temp.%_%" || fail "the swap file is not open while reading"
  kill -TERM "$pid"
  expect_exit 143  # 128 + SIGTERM: the caller learns that the run was ended
  expect_terminal_restored
  local size
  size=$(file_size "$SWAP")
  ((size % CHUNK == 0 && size >= 3 * CHUNK && size < SIZE_288)) ||
    fail "the swap file holds $size bytes, not the whole chunks read before the end"
  same_prefix "$SWAP" "$WORK/source.img" "$size" || fail "the swap file does not hold the source's chunks"
}

# A signal to end in the middle of writing a target: the target holds the
# chunks written and the rest as it was; the swap file stays whole; the exit
# status is 128 + the signal's number, so that no caller takes the copy for
# done.
#   signal_writing <signal> <exit status>
signal_writing() {
  local signal=$1 status=$2
  need_strace
  make_image "$WORK/source.img" 2880 source
  make_image "$WORK/target.img" 2880 blank
  cp "$WORK/target.img" "$WORK/blank.img"
  start "$WORK/source.img:$WORK/target.img" "" "$(slowed pwrite64)"
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e o
  wait_for "$TARGET_PROMPT"
  tm send-keys -t e o
  wait_until "the third chunk of the target write" same_prefix "$WORK/target.img" "$WORK/source.img" $((3 * CHUNK))
  local pid
  pid=$(program_pid) || fail "the program's process was not found"
  kill -"$signal" "$pid"
  expect_exit "$status"
  expect_terminal_restored
  cmp -s "$SWAP" "$WORK/source.img" || fail "the swap file is not whole"
  local chunks=$((SIZE_288 / CHUNK)) written
  written=$(chunks_equal_to "$WORK/target.img" "$WORK/source.img" "$chunks")
  ((written >= 3 && written < chunks)) || fail "$written chunks of the target were written"
  cmp -s <(tail -c +$((written * CHUNK + 1)) "$WORK/target.img") \
         <(tail -c +$((written * CHUNK + 1)) "$WORK/blank.img") ||
    fail "the target changed beyond the $written chunks written"
}

case_sighup_writing() { signal_writing HUP 129; }
case_sigterm_writing() { signal_writing TERM 143; }
case_sigint_writing() { signal_writing INT 130; }

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
