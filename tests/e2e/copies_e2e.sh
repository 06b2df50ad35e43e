#!/usr/bin/env bash
# Copies that are right or say so, by the real program in a tmux pane: the
# swap file _Temp.%_% never empties or writes another file reached through a
# link or a second name, is never a drive's diskette, and is one run's alone
# while another run in the same folder waits; a failed step of the copy is
# repeated by Retry or skipped by Ignore and the copy then called
# incomplete, VERIFY=YES reads a target back, the summary printed at the end
# and the duplication log, also on a file system too full for its lines.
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
# missing, or the machine does not allow a tmpfs to be mounted).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"
require_tools tmux mkfs.fat

MOUNTED=""
cleanup_case() { [[ -z $MOUNTED ]] || umount -l "$MOUNTED" 2>/dev/null; }

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
TARGET_PROMPT="in TARGET drive A"
CHOICE="Exit to Main Menu"
ERROR_TITLE="Recommend (A)bort"
SWAP_REFUSED="Cannot use the swap file _Temp.%_%:"
SWAP_IN_USE="The swap file _Temp.%_% is in use:"
INCOMPLETE="INCOMPLETE:"
SWAP="$WORK/_Temp.%_%"
MASTER="$WORK/master.img"
TARGET="$WORK/target.img"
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
# its summary ($1, e.g. "1 copy written, 0 verified, 0 incomplete.") and
# the exit status ($2, 0 when not given).
finish() {
  local summary=$1 status=${2:-0}
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit "$status"
  expect_terminal_restored
  wait_for "tamsel: $summary"
  wait_for "tamsel: swap file $SWAP (kept for DOITAGAIN)."
}

# Answers the error box with a key and waits until it has gone: only then
# may its reappearance count as another error.
answer() {
  keys "$1"
  wait_gone "$ERROR_TITLE"
}

# Ends from a "Recommend (A)bort" box showing the given text.
abort_from_box() {
  wait_for "$ERROR_TITLE"
  wait_for "$1"
  keys a
  expect_exit 2  # a copy error ended with Abort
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
# _Temp.%_% is a second name of an image of the user's that no drive uses,
# which the program must not empty: the box says so when the source's Ok
# would make the swap file, and Abort ends with every file as it was. (A
# second name of a drive's diskette is refused at the start: see
# swap_in_drive_list.)
#   swap_refused [mend]
# With "mend" the second name goes away while the box shows and Retry makes
# the swap file again: the copy goes on and the image keeps its bytes.
swap_refused() {
  local then=${1:-abort} kept=$WORK/kept.img
  make_pair
  make_image "$kept" 1440 source
  cp "$kept" "$WORK/kept.before"
  ln "$kept" "$SWAP" || fail "could not make the hard link"
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$SWAP_REFUSED" "$TARGET_PROMPT"
  wait_for "$ERROR_TITLE"
  if [[ $then == mend ]]; then
    rm "$SWAP"
    answer r
    wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
    keys Enter
    finish "1 copy written, 0 verified, 0 incomplete."
    [[ $(stat -c %h "$kept") == 1 ]] || fail "the image still has a second name"
    same_bytes "$TARGET" "$MASTER"
    same_bytes "$SWAP" "$MASTER"
  else
    abort_from_box "$SWAP_REFUSED"
    wait_for "tamsel: 0 copies written, 0 verified, 0 incomplete."
    same_bytes "$TARGET" "$WORK/blank.img"
    same_bytes "$SWAP" "$kept"
  fi
  same_bytes "$kept" "$WORK/kept.before"
  same_bytes "$MASTER" "$WORK/master.before"
}

case_hard_link_to_image() { swap_refused; }
case_hard_link_removed_retry() { swap_refused mend; }

# ---------------------------------------------------------------------------
# A drive's list that names the swap file, at any place and in any way, is
# refused before the screen starts: one line on standard error that names
# the variable (the last one set on the line below), exit status 1, nothing
# on standard output and every file as it was.
case_swap_in_drive_list() {
  make_pair
  cp "$MASTER" "$SWAP"
  ln -s _Temp.%_% "$WORK/link.img" || fail "could not make the link"
  ln "$SWAP" "$WORK/second.img" || fail "could not make the hard link"
  local line settings status
  while IFS= read -r line; do
    read -r -a settings <<<"$line"
    status=$(cd "$WORK" && env -u TAMSEL_DRIVE_A -u TAMSEL_DRIVE_B "${settings[@]}" "$BIN" \
      A: 1 SOUNDON=NO </dev/null >"$WORK/stdout" 2>"$WORK/stderr"; echo $?)
    [[ $status == 1 ]] || fail "$line: exit status $status, expected 1"
    local variable=${line##* }
    variable=${variable%%=*}
    [[ $(wc -l <"$WORK/stderr") == 1 ]] || fail "$line: not one line on standard error"
    if ! grep -qF "tamsel: $variable names the swap file _Temp.%_%" "$WORK/stderr" ||
      ! grep -qF "the swap file cannot be a diskette." "$WORK/stderr"; then
      fail "$line: standard error says: $(cat "$WORK/stderr")"
    fi
    [[ ! -s $WORK/stdout ]] || fail "$line: something was written to standard output"
    same_bytes "$SWAP" "$MASTER"
    same_bytes "$TARGET" "$WORK/blank.img"
  done <<LINES
TAMSEL_DRIVE_A=_Temp.%_%:$TARGET
TAMSEL_DRIVE_A=$MASTER:./_Temp.%_%:$TARGET
TAMSEL_DRIVE_A=$SWAP
TAMSEL_DRIVE_A=$WORK/link.img
TAMSEL_DRIVE_A=second.img:$TARGET
TAMSEL_DRIVE_A=$MASTER TAMSEL_DRIVE_B=$TARGET:_TEMP.%_%
LINES
  same_bytes "$MASTER" "$WORK/master.before"
}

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
    wait_row_one "$(copies_row $((3 - t)))" "$ERROR_TITLE" "$SOURCE_PROMPT"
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

# ---------------------------------------------------------------------------
# Two runs in one folder share the name _Temp.%_%, and the swap file is the
# first run's alone. The first reads its master (or, under DOITAGAIN, takes
# the image a link of that name points to) and waits at its target prompt; a
# second run in the same folder with another master shows that the swap
# file is in use when its source's Ok would make it, and leaves the first
# run's image (and link) as it was. After the second's Abort the first writes
# its own master. Once the first has ended, a new run uses the folder.
#   swap_in_use read|doitagain
swap_in_use() {
  local first=$1 name
  require_tools mcopy
  # Masters of the same size that differ in their files.
  for name in A B; do
    make_blank "$WORK/master$name.img" 1440
    echo "the diskette of run $name" >"$WORK/RUN$name.TXT"
    mcopy -i "$WORK/master$name.img" "$WORK/RUN$name.TXT" :: || fail "mcopy could not fill master$name.img"
    cp "$WORK/master$name.img" "$WORK/master$name.before"
    make_blank "$WORK/copy$name.img" 1440
    cp "$WORK/copy$name.img" "$WORK/blank$name.img"
  done
  ! cmp -s "$WORK/masterA.img" "$WORK/masterB.img" || fail "the two masters are the same"
  if [[ $first == doitagain ]]; then
    ln -s masterA.img "$SWAP" || fail "could not make the link"
    start_program "TAMSEL_DRIVE_A=$WORK/copyA.img" -- A: 1 DOITAGAIN SOUNDON=NO
    wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
  else
    start_program "TAMSEL_DRIVE_A=$WORK/masterA.img:$WORK/copyA.img" -- A: 1 SOUNDON=NO
    read_source
  fi
  same_bytes "$SWAP" "$WORK/masterA.img"

  beside start_program "TAMSEL_DRIVE_A=$WORK/masterB.img:$WORK/copyB.img" -- A: 1 SOUNDON=NO
  beside wait_for "$SOURCE_PROMPT"
  beside keys Enter
  beside wait_for "$SWAP_IN_USE" "$TARGET_PROMPT"
  beside wait_for "another copy run is using it."
  same_bytes "$SWAP" "$WORK/masterA.img"
  [[ $first != doitagain || -L $SWAP ]] || fail "the link the first run reads through was replaced"
  beside keys a
  beside expect_exit 2  # its run ended with Abort
  beside expect_terminal_restored
  beside wait_for "tamsel: 0 copies written, 0 verified, 0 incomplete."
  same_bytes "$WORK/copyB.img" "$WORK/blankB.img"

  keys Enter
  finish "1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/copyA.img" "$WORK/masterA.img"
  same_bytes "$WORK/masterA.img" "$WORK/masterA.before"

  start_program "TAMSEL_DRIVE_A=$WORK/masterB.img:$WORK/copyB.img" -- A: 1 SOUNDON=NO
  read_source
  same_bytes "$SWAP" "$WORK/masterB.img"
  keys Enter
  finish "1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/copyB.img" "$WORK/masterB.img"
  same_bytes "$WORK/masterA.img" "$WORK/masterA.before"
  same_bytes "$WORK/masterB.img" "$WORK/masterB.before"
}

case_swap_in_use() { swap_in_use read; }
case_swap_in_use_doitagain() { swap_in_use doitagain; }

# The 12th chunk of the target's write fails (EIO). The box shows with the
# chunks before written and the 12th not; $1 is the answer.
#   retry: the same chunk is written again, the copy is whole and complete;
#   ignore: the chunk is skipped, the rest written, the copy incomplete.
target_write_fails() {
  local answer=$1 failed=11 k
  make_pair
  inject_once "$TARGET" pwrite64 error=EIO $((failed + 1))
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  read_source
  keys Enter
  wait_for "$ERROR_TITLE"
  for ((k = 0; k < failed; k++)); do
    same_chunk "$TARGET" "$MASTER" "$k" || fail "chunk $k was not written before the failure"
  done
  same_chunk "$TARGET" "$WORK/blank.img" "$failed" || fail "the failed chunk was written"
  if [[ $answer == retry ]]; then
    answer r
    wait_for "$CHOICE" "$ERROR_TITLE" "$INCOMPLETE"
    finish "1 copy written, 0 verified, 0 incomplete."
    same_bytes "$TARGET" "$MASTER"
  else
    answer i
    wait_for "INCOMPLETE: 120 sectors not written" "$ERROR_TITLE"
    finish "1 copy written, 0 verified, 1 incomplete." 2
    for ((k = 0; k < CHUNKS; k++)); do
      if ((k == failed)); then
        same_chunk "$TARGET" "$WORK/blank.img" "$k" || fail "the skipped chunk $k was written"
      else
        same_chunk "$TARGET" "$MASTER" "$k" || fail "chunk $k is not the master's"
      fi
    done
  fi
  same_bytes "$SWAP" "$MASTER"
  same_bytes "$MASTER" "$WORK/master.before"
}

case_target_write_retry() { target_write_fails retry; }
case_target_write_ignore() { target_write_fails ignore; }

# The one flush that makes the target durable after its last chunk fails
# (EIO): the error box shows, and Retry writes the whole target again and
# flushes again; the copy is whole and not incomplete.
case_flush_retry() {
  make_pair
  inject_once "$TARGET" fdatasync error=EIO 1
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  read_source
  keys Enter
  wait_for "$ERROR_TITLE"
  wait_for "Disk has bad Sectors."
  same_bytes "$TARGET" "$MASTER"  # every chunk went out before the flush
  answer r
  wait_for "$CHOICE" "$ERROR_TITLE" "$INCOMPLETE"
  finish "1 copy written, 0 verified, 0 incomplete."
  same_bytes "$TARGET" "$MASTER"
  same_bytes "$MASTER" "$WORK/master.before"
}

# The 7th chunk's write to the swap file fails while the source is read; no
# target is asked for. Retry writes the same chunk again at its own place:
# the swap file and then the target are the master, nothing shifted.
case_swap_write_retry() {
  local failed=6
  make_pair
  inject_once "$SWAP" write error=EIO $((failed + 1))
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$ERROR_TITLE" "$TARGET_PROMPT"
  [[ $(file_size "$SWAP") == $((failed * CHUNK)) ]] ||
    fail "the swap file holds $(file_size "$SWAP") bytes when the error shows"
  answer r
  wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
  same_bytes "$SWAP" "$MASTER"
  keys Enter
  finish "1 copy written, 0 verified, 0 incomplete."
  same_bytes "$TARGET" "$MASTER"
  same_bytes "$SWAP" "$MASTER"
}

# VERIFY=YES and a target write that the system reports done without doing
# it (the 5th chunk): reading back finds the chunk's 120 sectors differ,
# Retry writes the chunk again and verifies again, and the copy is verified.
case_verify_catches_lost_write() {
  local lost=4
  make_pair
  inject_once "$TARGET" pwrite64 retval=$CHUNK $((lost + 1))
  start_program "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 VERIFY=YES SOUNDON=NO
  read_source
  keys Enter
  wait_for "$ERROR_TITLE"
  wait_for "Verify failed at sector $((lost * 120)):"
  wait_for "120 sectors differ or cannot be read back."
  same_chunk "$TARGET" "$WORK/blank.img" "$lost" || fail "the lost chunk was written after all"
  answer r
  wait_for "Verified" "$ERROR_TITLE" "$INCOMPLETE"
  finish "1 copy written, 1 verified, 0 incomplete."
  same_bytes "$TARGET" "$MASTER"
}

# ---------------------------------------------------------------------------
# TAMSEL_LOG with two copies and VERIFY=YES, in a time zone 5:45 ahead of UTC.
#   ok: the log, which already holds a line, keeps it and gets one JSON line
#       per target: the time with its offset, the version, the copy's
#       number, drive, source and target images, type, the SHA-256 of the
#       image, "verified";
#   missing_dir: the log cannot be made; one warning box after the first
#       target, none after the second, and both copies are made.
duplication_log() {
  local where=$1 log t
  require_tools python3 sha256sum
  make_image "$MASTER" 1440 source
  make_image "$WORK/t1.img" 1440 blank
  make_image "$WORK/t2.img" 1440 blank
  if [[ $where == ok ]]; then
    log=$WORK/log.jsonl
    echo '{"earlier":"line"}' >"$log"
  else
    log=$WORK/missing/log.jsonl
  fi
  start_program "TAMSEL_DRIVE_A=$MASTER:$WORK/t1.img:$WORK/t2.img" "TAMSEL_LOG=$log" \
                TZ=EAST-05:45 -- A: 2 VERIFY=YES SOUNDON=NO
  read_source
  for t in 1 2; do
    # The prompt of the target before stays on the screen while it is
    # written and verified: row 1 tells this target's prompt.
    wait_row_one "$(copies_row $((3 - t)))" "$ERROR_TITLE" " Warning "
    wait_for "$TARGET_PROMPT" "$ERROR_TITLE" " Warning "
    keys Enter
    wait_until "target $t written" cmp -s "$WORK/t$t.img" "$MASTER"
    if [[ $where == missing_dir && $t == 1 ]]; then
      wait_for "The duplication log cannot be written:"
      wait_for " Warning "
      keys Enter
      wait_gone "The duplication log cannot be written:"
    fi
  done
  wait_for "$CHOICE" "$ERROR_TITLE" " Warning "
  keys c
  if [[ $where == missing_dir ]]; then expect_exit 2; else expect_exit 0; fi  # 2: log records are missing
  expect_terminal_restored
  wait_for "tamsel: 2 copies written, 2 verified, 0 incomplete."
  same_bytes "$WORK/t1.img" "$MASTER"
  same_bytes "$WORK/t2.img" "$MASTER"
  if [[ $where == missing_dir ]]; then
    [[ ! -e $WORK/missing ]] || fail "the log's folder was made"
    return
  fi
  local digest version problem
  digest=$(sha256sum "$MASTER" | cut -d ' ' -f 1)
  version=$("$BIN" --version | cut -d ' ' -f 2)
  problem=$(python3 - "$log" "$digest" "$version" "$MASTER" "$WORK" 2>&1 <<'PYTHON'
import datetime, json, sys
path, digest, version, master, work = sys.argv[1:]
lines = open(path, encoding="utf-8").read().split("\n")
if lines[-1] != "":
    sys.exit("the log does not end with a line end")
lines = lines[:-1]
if len(lines) != 3:
    sys.exit(f"{len(lines)} lines in the log, expected 3")
if json.loads(lines[0]) != {"earlier": "line"}:
    sys.exit("the line the log held was changed")
now = datetime.datetime.now(datetime.timezone.utc)
for n, line in enumerate(lines[1:], 1):
    entry = json.loads(line)
    expected = {"version": version, "copy": n, "drive": "A:", "source": master,
                "target": f"{work}/t{n}.img", "type": "1.44M", "sha256": digest,
                "result": "verified", "sectors_not_written": 0, "unreadable_source_sectors": 0,
                "lost_image_sectors": 0}
    for key, value in expected.items():
        if entry.get(key) != value:
            sys.exit(f"line {n}: {key} is {entry.get(key)!r}, expected {value!r}")
    if list(entry) != ["time"] + list(expected):
        sys.exit(f"line {n}: keys {list(entry)}")
    # The local time of the zone with its offset: the same moment as now.
    time = entry["time"]
    if len(time) != 25 or not time.endswith("+05:45"):
        sys.exit(f"line {n}: time {time!r}")
    if abs(datetime.datetime.fromisoformat(time) - now) > datetime.timedelta(minutes=10):
        sys.exit(f"line {n}: time {time!r} is not the time of the copy, {now.isoformat()}")
PYTHON
  ) || fail "duplication log: $problem"
}

case_duplication_log() { duplication_log ok; }
case_duplication_log_unwritable() { duplication_log missing_dir; }

# ---------------------------------------------------------------------------
# TAMSEL_LOG on a tmpfs of two pages: the log fills the first but for 100
# bytes, a file of the user's takes the second, so a line of the log finds
# room for a part of itself only. Three copies: the lines of the first two
# are left out whole, with one warning box; the user's file goes before the
# third, whose line then starts a line of its own. Every line of the log is
# JSON, and the summary counts the two lines that could not be written.
case_duplication_log_full() {
  [[ $(id -u) == 0 ]] || skip "mounting a tmpfs needs root"
  require_tools python3
  local page logfs=$WORK/logfs log t problem
  page=$(getconf PAGESIZE)
  mkdir "$logfs"
  mount -t tmpfs -o size=$((2 * page)) tamsel-log "$logfs" 2>/dev/null ||
    skip "no tmpfs can be mounted here"
  MOUNTED=$logfs
  log=$logfs/log.jsonl
  python3 - "$log" "$page" <<'PYTHON' || fail "could not write the log's first lines"
import sys
path, page = sys.argv[1], int(sys.argv[2])
earlier = '{"earlier":"line"}\n'
padding = page - 100 - len(earlier) - len('{"pad":""}\n')
open(path, "w").write(earlier + '{"pad":"' + "x" * padding + '"}\n')
PYTHON
  head -c "$page" /dev/zero >"$logfs/user.bin" || fail "could not fill the tmpfs"
  ! echo x 2>/dev/null >"$logfs/probe" || fail "the tmpfs has room for another page"
  rm -f "$logfs/probe"
  make_image "$MASTER" 1440 source
  for t in 1 2 3; do make_image "$WORK/t$t.img" 1440 blank; done
  # Named from the program's folder, so that the summary fits a line.
  start_program "TAMSEL_DRIVE_A=$MASTER:$WORK/t1.img:$WORK/t2.img:$WORK/t3.img" \
                "TAMSEL_LOG=logfs/log.jsonl" -- A: 3 SOUNDON=NO
  read_source
  for t in 1 2 3; do
    # The prompt for this target shows once the line of the one before has
    # been tried; row 1 tells it from the one before.
    wait_row_one "$(copies_row $((4 - t)))" "$ERROR_TITLE" " Warning "
    wait_for "$TARGET_PROMPT" "$ERROR_TITLE" " Warning "
    [[ $t != 3 ]] || rm "$logfs/user.bin"
    keys Enter
    wait_until "target $t written" cmp -s "$WORK/t$t.img" "$MASTER"
    if [[ $t == 1 ]]; then
      wait_for "The duplication log cannot be written:"
      keys Enter
      wait_gone "The duplication log cannot be written:"
    fi
  done
  wait_for "$CHOICE" "$ERROR_TITLE" " Warning "
  keys c
  expect_exit 2  # records of the log are missing
  expect_terminal_restored
  problem=$(python3 - "$log" "$MASTER" "$WORK/t3.img" 2>&1 <<'PYTHON'
import json, sys
path, master, target = sys.argv[1:]
text = open(path, encoding="utf-8").read()
if not text.endswith("\n"):
    sys.exit("the log does not end with a line end")
lines = text.split("\n")[:-1]
for n, line in enumerate(lines, 1):
    try:
        json.loads(line)
    except ValueError:
        sys.exit(f"line {n} is not JSON: {line[:60]!r}...{line[-60:]!r}")
if len(lines) != 3:
    sys.exit(f"{len(lines)} lines in the log, expected 3: the two it held and the third copy's")
entry = json.loads(lines[2])
expected = {"copy": 3, "source": master, "target": target, "result": "written"}
for key, value in expected.items():
    if entry.get(key) != value:
        sys.exit(f"the last line: {key} is {entry.get(key)!r}, expected {value!r}")
PYTHON
  ) || fail "duplication log: $problem"
  wait_for "tamsel: 3 copies written, 0 verified, 0 incomplete."
  wait_for "tamsel: 2 log records could not be written to logfs/log.jsonl."
}

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
