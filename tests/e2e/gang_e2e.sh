#!/usr/bin/env bash
# Gang writing by the real program in a tmux pane: TAMSEL_GANG names target
# drives C:, D:, E:... that a round writes together from the source read
# once. A round makes byte-identical copies on every drive, and the copies
# left take further rounds; a drive that fails (a write error, a lost write
# caught by VERIFY=YES, write protection, no diskette) is listed in the box
# after the round while the others finish, and Retry, Ignore or Abort
# settles it; a signal counts every drive begun as incomplete; DOITAGAIN
# writes the gang from the swap file; and a gang that names the source, the
# swap file or one drive twice is refused before anything starts.
#
#   gang_e2e.sh <tamsel binary> <case>
#
# Faults come from strace: the `when`-th pwrite64 on one target image fails
# or reports a write it did not do, or every pwrite64 is held a while.
# The drives are written by worker threads, so strace follows threads (-f);
# -P limits the tracing, and so the count of `when`, to the one image, and
# the count is per thread, that is per drive, since a drive keeps its worker
# for the whole run. Every wait has a deadline and polls; nothing sleeps a
# fixed time.
#
# Exit status 0 passed, 1 failed, 77 skipped (a tool the case needs is
# missing).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"
require_tools tmux mkfs.fat mcopy python3

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
CHOICE="Exit to Main Menu"
ERROR_TITLE="Recommend (A)bort"
SWAP="$WORK/_Temp.%_%"
MASTER="$WORK/master.img"
LOG="$WORK/copies.jsonl"
LETTERS=(C D E F G H)
CHUNKS=24   # of a 1.44M diskette

# The round's prompt for the given number of drives.
gang_prompt() {
  (($1 == 1)) && echo "in TARGET drive C" || echo "in the $1 TARGET drives"
}

# A random 1.44M master (kept as master.before) and blank targets t1.img...
#   make_gang <drives>
make_gang() {
  local t
  make_image "$MASTER" 1440 source
  cp "$MASTER" "$WORK/master.before"
  for ((t = 1; t <= $1; t++)); do
    make_image "$WORK/t$t.img" 1440 blank
  done
  cp "$WORK/t1.img" "$WORK/blank.img"
}

# Starts a run with drive A: holding the master and the gang of the given
# paths (separated by ","), logging to $LOG:
#   start_gang <gang> parameter...
start_gang() {
  local gang=$1
  shift
  start_program "TAMSEL_DRIVE_A=$MASTER" "TAMSEL_GANG=$gang" "TAMSEL_LOG=$LOG" -- "$@"
}

# The source prompt's Ok; the source is read when the round's prompt shows.
read_source() {
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$(gang_prompt "$1")" "$ERROR_TITLE"
}

# The state column of the line of drive `index` (0 for C:) in the round's
# box, without its padding.
drive_state() {
  local line
  line=$(row $((8 + $1)))
  line=${line:48:24}
  line=${line%"${line##*[! ]}"}
  echo "$line"
}
# Waits until the line of drive `index` shows the state.
wait_state() {
  local index=$1 expected=$2 until
  until=$(deadline)
  while [[ $(drive_state "$index") != "$expected" ]]; do
    ((SECONDS < until)) || fail "drive ${LETTERS[index]}: shows \"$(drive_state "$index")\", expected \"$expected\""
    sleep 0.05
  done
}

# Answers the error box with a key and waits until it has gone.
answer() {
  keys "$1"
  wait_gone "$ERROR_TITLE"
}

# After the choice menu: Exit to Main Menu; the program ends with the
# status (0 when not given), and the report holds every line given.
#   finish <status> <report line>...
finish() {
  local status=$1 line
  shift
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit "$status"
  expect_terminal_restored
  for line in "$@"; do
    wait_for "tamsel: $line"
  done
}

# The log holds exactly the lines given, in any order, each
# "drive:target:result" with the target's path as the program was given it,
# and every line names the source LOG_SOURCE (the master when not set).
#   [LOG_SOURCE=<path>] expect_log <drive>:<target>:<result>...
expect_log() {
  local problem
  problem=$(python3 - "$LOG" "${LOG_SOURCE:-$MASTER}" "$@" <<'PYTHON' 2>&1
import json, sys
path, source, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
entries = [json.loads(line) for line in open(path, encoding="utf-8").read().splitlines()]
found = sorted(f"{e.get('drive')[:-1]}:{e.get('target')}:{e.get('result')}" for e in entries)
if found != sorted(expected):
    sys.exit(f"the log holds {found}, expected {sorted(expected)}")
for e in entries:
    if e.get("source") != source:
        sys.exit(f"drive {e.get('drive')}: source is {e.get('source')!r}, expected {source!r}")
PYTHON
  ) || fail "duplication log: $problem"
}

# ---------------------------------------------------------------------------
# The statistics after a round of the given number of drives, all written
# in full: its seconds, the disks per hour they give, and the note below
# the box. Returns the seconds in ROUND_SECONDS.
check_round_statistics() {
  local drives=$1 line perHour
  line=$(row 19)
  [[ $line =~ "Round Time       : "([0-9]+)" Seconds" ]] || fail "row 19 is \"$line\""
  ROUND_SECONDS=${BASH_REMATCH[1]}
  line=$(row 21)
  [[ $line =~ "Disks Per Hour   : "([0-9]+) ]] || fail "row 21 is \"$line\""
  perHour=${BASH_REMATCH[1]}
  ((ROUND_SECONDS > 0 && perHour == 3600 * drives / ROUND_SECONDS)) ||
    fail "$drives drives in $ROUND_SECONDS seconds give $perHour disks per hour"
  [[ $(row 23) == *"Based on $drives drives at once"* ]] || fail "row 23 is \"$(row 23)\""
}

# A gang of three: one prompt, one round, three byte-identical copies, a
# report line and a log line for each drive. With "verify" (VERIFY=YES)
# every drive is read back and shows, reports and logs it as verified.
# With "slow" every write is held by strace: the drives are written at once,
# so the round takes less time than writing them one after another would
# (three times 24 held writes of $SLOW_MICROSECONDS us), and the statistics
# give its seconds and disks per hour.
#   gang_of_three written|verify|slow
gang_of_three() {
  local mode=$1 result=written verified=0 t
  local switches=(A: 3 SOUNDON=NO)
  if [[ $mode == verify ]]; then
    switches+=(VERIFY=YES)
    result=verified
    verified=1
  fi
  if [[ $mode == slow ]]; then
    need_strace
    UNDER=$(under_strace "-f -e trace=pwrite64 -e inject=pwrite64:delay_exit=$SLOW_MICROSECONDS")
  fi
  make_gang 3
  start_gang "t1.img,t2.img,t3.img" "${switches[@]}"
  read_source 3
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  for t in 0 1 2; do wait_state "$t" "$result"; done
  if [[ $mode == slow ]]; then
    check_round_statistics 3
    ((ROUND_SECONDS * 1000000 < 3 * CHUNKS * SLOW_MICROSECONDS)) ||
      fail "the round took $ROUND_SECONDS seconds: the drives were not written at once"
  fi
  finish 0 "3 copies written, $((verified * 3)) verified, 0 incomplete." \
    "C: t1.img: 1 copy written, $verified verified, 0 incomplete." \
    "D: t2.img: 1 copy written, $verified verified, 0 incomplete." \
    "E: t3.img: 1 copy written, $verified verified, 0 incomplete."
  for t in 1 2 3; do same_bytes "$WORK/t$t.img" "$MASTER"; done
  same_bytes "$MASTER" "$WORK/master.before"
  expect_log "C:t1.img:$result" "D:t2.img:$result" "E:t3.img:$result"
}

case_three_drives() { gang_of_three written; }
case_three_drives_verify() { gang_of_three verify; }
case_three_drives_at_once() { gang_of_three slow; }

# ---------------------------------------------------------------------------
# The second chunk's write on drive D: goes wrong while C: and E: are
# written in full: D: goes on past the chunk, the box after the round lists
# D: alone, and C: and E: are already the master.
#   drive_fails eio|lost retry|ignore|abort
# eio: the write fails (EIO), the box gives the system's reason. lost: the
# write reports success and does nothing, under VERIFY=YES, and the read
# back finds the chunk. Retry writes D: again (its worker's later writes do
# not go wrong): three whole copies, exit 0. Ignore counts D: incomplete:
# exit 2, its report and log lines say so. Abort ends at once, exit 2, with
# D: counted incomplete and C: and E: as they were counted.
drive_fails() {
  local fault=$1 then=$2 k result=written verified=0 injected switches=(A: 3 SOUNDON=NO) box
  if [[ $fault == eio ]]; then
    injected=error=EIO
    box=("D: Disk has bad Sectors." "t2.img: Input/output error")
  else
    injected=retval=$CHUNK
    switches+=(VERIFY=YES)
    result=verified
    verified=1
    box=("D: Verify failed at sector 120: 120 sectors differ")
  fi
  make_gang 3
  need_strace
  UNDER=$(under_strace "-f -P $(printf '%q' "$WORK/t2.img") -e trace=pwrite64 -e inject=pwrite64:$injected:when=2")
  start_gang "t1.img,t2.img,t3.img" "${switches[@]}"
  read_source 3
  keys Enter
  wait_for "$ERROR_TITLE"
  expect_box "This drive failed:" "${box[@]}" "1 of 3 diskettes not written in full"
  wait_state 0 "$result"
  same_bytes "$WORK/t1.img" "$MASTER"
  same_bytes "$WORK/t3.img" "$MASTER"
  for ((k = 0; k < CHUNKS; k++)); do
    if ((k == 1)); then
      same_chunk "$WORK/t2.img" "$WORK/blank.img" "$k" || fail "the failed chunk $k was written"
    else
      same_chunk "$WORK/t2.img" "$MASTER" "$k" || fail "chunk $k of D: is not the master's"
    fi
  done
  case $then in
    retry)
      answer r
      wait_for "$CHOICE" "$ERROR_TITLE"
      wait_state 1 "$result"
      finish 0 "3 copies written, $((verified * 3)) verified, 0 incomplete." \
        "C: t1.img: 1 copy written, $verified verified, 0 incomplete." \
        "D: t2.img: 1 copy written, $verified verified, 0 incomplete." \
        "E: t3.img: 1 copy written, $verified verified, 0 incomplete."
      same_bytes "$WORK/t2.img" "$MASTER"
      expect_log "C:t1.img:$result" "D:t2.img:$result" "E:t3.img:$result"
      ;;
    ignore)
      answer i
      wait_for "$CHOICE" "$ERROR_TITLE"
      wait_state 1 "INCOMPLETE: 120 sectors"
      finish 2 "3 copies written, $((verified * 2)) verified, 1 incomplete." \
        "C: t1.img: 1 copy written, $verified verified, 0 incomplete." \
        "D: t2.img: 1 copy written, 0 verified, 1 incomplete." \
        "E: t3.img: 1 copy written, $verified verified, 0 incomplete."
      expect_log "C:t1.img:$result" "D:t2.img:incomplete" "E:t3.img:$result"
      ;;
    abort)
      keys a
      expect_exit 2
      expect_terminal_restored
      wait_for "tamsel: 3 copies written, $((verified * 2)) verified, 1 incomplete."
      wait_for "tamsel: D: t2.img: 1 copy written, 0 verified, 1 incomplete."
      expect_log "C:t1.img:$result" "D:t2.img:incomplete" "E:t3.img:$result"
      ;;
  esac
  [[ $then == retry ]] || same_chunk "$WORK/t2.img" "$WORK/blank.img" 1 ||
    fail "the failed chunk was written after $then"
  same_bytes "$WORK/t1.img" "$MASTER"
  same_bytes "$WORK/t3.img" "$MASTER"
  same_bytes "$SWAP" "$MASTER"
}

case_drive_fails_retry() { drive_fails eio retry; }
case_drive_fails_ignore() { drive_fails eio ignore; }
case_drive_fails_abort() { drive_fails eio abort; }
case_lost_write_verify_retry() { drive_fails lost retry; }
case_lost_write_verify_ignore() { drive_fails lost ignore; }

# The three drives are written, each transfer held by strace, when the run
# is cut short:
#   cut_short term|quit|resume
# term: SIGTERM; quit: a key and Yes to "Do you wish to quit?". The workers
# stop, every drive begun is counted and logged incomplete, and the run ends
# with 143 (128 + SIGTERM) or 2, the terminal given back. resume: No to the
# question, and the drives, never stopped meanwhile, are written in full.
cut_short() {
  local how=$1 pid t
  make_gang 3
  need_strace
  UNDER=$(under_strace "-f -e trace=pwrite64 -e inject=pwrite64:delay_exit=$SLOW_MICROSECONDS")
  start_gang "t1.img,t2.img,t3.img" A: 3 SOUNDON=NO
  read_source 3
  keys Enter
  wait_state 0 writing
  wait_until "the first chunk on every drive" \
    eval 'same_chunk "$WORK/t1.img" "$MASTER" 0 && same_chunk "$WORK/t2.img" "$MASTER" 0 && same_chunk "$WORK/t3.img" "$MASTER" 0'
  case $how in
    term)
      pid=$(program_pid) || fail "the program's process was not found"
      kill -TERM "$pid"
      expect_exit 143
      ;;
    quit | resume)
      keys x
      wait_for "Do you wish to quit?" "$CHOICE"
      if [[ $how == quit ]]; then
        keys M-y
        expect_exit 2
      else
        keys M-n
        wait_gone "Do you wish to quit?"
        wait_for "$CHOICE" "$ERROR_TITLE"
        for t in 0 1 2; do wait_state "$t" written; done
        finish 0 "3 copies written, 0 verified, 0 incomplete."
        for t in 1 2 3; do same_bytes "$WORK/t$t.img" "$MASTER"; done
        expect_log "C:t1.img:written" "D:t2.img:written" "E:t3.img:written"
        return
      fi
      ;;
  esac
  expect_terminal_restored
  wait_for "tamsel: 3 copies written, 0 verified, 3 incomplete."
  wait_for "tamsel: C: t1.img: 1 copy written, 0 verified, 1 incomplete."
  wait_for "tamsel: E: t3.img: 1 copy written, 0 verified, 1 incomplete."
  expect_log "C:t1.img:incomplete" "D:t2.img:incomplete" "E:t3.img:incomplete"
  same_chunk "$WORK/t1.img" "$WORK/blank.img" $((CHUNKS - 1)) || fail "C: was written to its end"
  same_bytes "$MASTER" "$WORK/master.before"
}

case_sigterm_writing() { cut_short term; }
case_quit_writing() { cut_short quit; }
case_quit_no_writing() { cut_short resume; }

# A gang of four with a write-protected image on D: and no diskette in E:
# (a path that does not exist): C: and F: are written, D: and E: show why
# not on their lines and in the box, and D:'s image keeps its bytes.
#   protected_and_empty ignore|mend
# Ignore makes no copy of drives never written on: two copies, all whole,
# so the run ends with status 0 and D: and E: report and log nothing. With
# "mend" the image is made writable and a blank put at E:'s path while the
# box shows: Retry writes those two alone, and the run has four copies.
protected_and_empty() {
  local then=$1
  make_gang 3
  cp "$WORK/t2.img" "$WORK/t2.before"
  chmod a-w "$WORK/t2.img"
  start_gang "t1.img,t2.img,missing.img,t3.img" A: 4 SOUNDON=NO
  read_source 4
  keys Enter
  wait_for "$ERROR_TITLE"
  expect_box "These drives failed:" "D: Not able to write data" \
    "E: Drive E: missing.img does not exist." "missing.img: No such file or directory" "2 of 4 diskettes not written in full"
  wait_state 0 written
  same_bytes "$WORK/t2.img" "$WORK/t2.before"
  if [[ $then == mend ]]; then
    chmod u+w "$WORK/t2.img"
    make_blank "$WORK/missing.img" 1440
    # C: and F: are not written again: their files change no more.
    cp "$WORK/blank.img" "$WORK/t1.img"
    answer r
    wait_for "$CHOICE" "$ERROR_TITLE"
    wait_state 1 written
    wait_state 2 written
    finish 0 "4 copies written, 0 verified, 0 incomplete." \
      "C: t1.img: 1 copy written, 0 verified, 0 incomplete." \
      "D: t2.img: 1 copy written, 0 verified, 0 incomplete." \
      "E: missing.img: 1 copy written, 0 verified, 0 incomplete." \
      "F: t3.img: 1 copy written, 0 verified, 0 incomplete."
    same_bytes "$WORK/t1.img" "$WORK/blank.img"
    same_bytes "$WORK/t2.img" "$MASTER"
    same_bytes "$WORK/missing.img" "$MASTER"
    expect_log "C:t1.img:written" "D:t2.img:written" "E:missing.img:written" "F:t3.img:written"
    return
  fi
  answer i
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_state 1 write-protected
  wait_state 2 empty
  wait_state 3 written
  finish 0 "2 copies written, 0 verified, 0 incomplete." \
    "C: t1.img: 1 copy written, 0 verified, 0 incomplete." \
    "D: t2.img: 0 copies written, 0 verified, 0 incomplete." \
    "E: missing.img: 0 copies written, 0 verified, 0 incomplete." \
    "F: t3.img: 1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/t1.img" "$MASTER"
  same_bytes "$WORK/t3.img" "$MASTER"
  same_bytes "$WORK/t2.img" "$WORK/t2.before"
  [[ ! -e $WORK/missing.img ]] || fail "the empty drive's path was made"
  expect_log "C:t1.img:written" "F:t3.img:written"
}

case_protected_and_empty() { protected_and_empty ignore; }
case_protected_and_empty_mended() { protected_and_empty mend; }

# The master itself turns up in drive C: after the source was read (its
# image named again by a hard link): C: is refused as the SOURCE diskette
# and the master keeps its bytes while D: and E: are written. Once a blank
# is back in C:, Retry writes C: alone.
case_source_in_gang_drive() {
  make_gang 3
  start_gang "t1.img,t2.img,t3.img" A: 3 SOUNDON=NO
  read_source 3
  ln -f "$MASTER" "$WORK/t1.img" || fail "could not link the master"
  keys Enter
  wait_for "$ERROR_TITLE"
  expect_box "This drive failed:" "C: This is the SOURCE diskette." "1 of 3 diskettes not written in full"
  same_bytes "$MASTER" "$WORK/master.before"
  same_bytes "$WORK/t2.img" "$MASTER"
  same_bytes "$WORK/t3.img" "$MASTER"
  rm "$WORK/t1.img"
  make_blank "$WORK/t1.img" 1440
  cp "$WORK/blank.img" "$WORK/t2.img"
  answer r
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_state 0 written
  finish 0 "3 copies written, 0 verified, 0 incomplete." \
    "C: t1.img: 1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/t1.img" "$MASTER"
  same_bytes "$WORK/t2.img" "$WORK/blank.img"
  same_bytes "$MASTER" "$WORK/master.before"
  expect_log "C:t1.img:written" "D:t2.img:written" "E:t3.img:written"
}

# DOITAGAIN with a gang: the swap file left by a run whose round was quit
# is written on every drive, and logged as the source; drive A:'s
# diskette, now another, is not read.
case_doitagain() {
  make_gang 2
  start_gang "t1.img,t2.img" A: 2 SOUNDON=NO
  read_source 2
  keys q
  expect_exit 0
  same_bytes "$SWAP" "$MASTER"
  same_bytes "$WORK/t1.img" "$WORK/blank.img"
  make_blank "$MASTER" 1440
  start_gang "t1.img,t2.img" A: 2 SOUNDON=NO DOITAGAIN
  wait_for "$(gang_prompt 2)" "$SOURCE_PROMPT" "$ERROR_TITLE"
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_state 0 written
  wait_state 1 written
  finish 0 "2 copies written, 0 verified, 0 incomplete." \
    "C: t1.img: 1 copy written, 0 verified, 0 incomplete." \
    "D: t2.img: 1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/t1.img" "$WORK/master.before"
  same_bytes "$WORK/t2.img" "$WORK/master.before"
  LOG_SOURCE=$SWAP expect_log "C:t1.img:written" "D:t2.img:written"
}

# Five copies on a gang of three drives, C: and D: stacks of images: a
# round of three, then a round of the two copies left, in which D: holds
# files and No to its overwrite question skips it (its image untouched);
# then "Make (1) more copy" is a round of drive C: alone. Every copy is the
# master and each drive reports its own count under its last image's name.
case_rounds() {
  make_gang 6
  make_used "$WORK/t5.img" 1440
  cp "$WORK/t5.img" "$WORK/t5.before"
  start_gang "t1.img:t4.img:t6.img,t2.img:t5.img,t3.img" A: 5 SOUNDON=NO
  read_source 3
  wait_row_one "Copies remaining 5"
  keys Enter
  wait_for "$(gang_prompt 2)" "$ERROR_TITLE"
  wait_row_one "Copies remaining 2"
  for t in 1 2 3; do same_bytes "$WORK/t$t.img" "$MASTER"; done
  keys Enter
  wait_for "The diskette in drive D: (t5.img)" "$ERROR_TITLE"
  wait_for "contains files. Overwrite?"
  keys M-n
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_state 0 written
  wait_state 1 skipped
  wait_state 2 ""
  same_bytes "$WORK/t4.img" "$MASTER"
  same_bytes "$WORK/t5.img" "$WORK/t5.before"
  keys a
  wait_for "$(gang_prompt 1)" "$ERROR_TITLE"
  wait_gone "$CHOICE"
  keys Enter
  wait_state 1 ""
  finish 0 "5 copies written, 0 verified, 0 incomplete." \
    "C: t6.img: 3 copies written, 0 verified, 0 incomplete." \
    "D: t5.img: 1 copy written, 0 verified, 0 incomplete." \
    "E: t3.img: 1 copy written, 0 verified, 0 incomplete."
  same_bytes "$WORK/t6.img" "$MASTER"
  same_bytes "$WORK/t5.img" "$WORK/t5.before"
  expect_log "C:t1.img:written" "D:t2.img:written" "E:t3.img:written" "C:t4.img:written" \
    "C:t6.img:written"
}

# The box after a round shows every text given.
expect_box() {
  local snapshot text
  snapshot=$(screen)
  for text in "$@"; do
    [[ $snapshot == *"$text"* ]] || fail "\"$text\" is not in the box"
  done
}

# A gang that names the source, the swap file or one drive twice is refused
# before anything starts: status 1, a line on standard error saying what,
# no swap file and every image as it was. No terminal is needed for that:
# the program runs without one (setsid), so a run that went on would end
# with another message.
#   refused <gang> <text of the line>
refused() {
  local gang=$1 text=$2 t status
  make_gang 2
  cp "$WORK/t2.img" "$WORK/t2.before"
  case ${LINK_KIND:-} in
    symbolic) ln -s t1.img "$WORK/other.img" || fail "could not make the link" ;;
    hard) ln "$WORK/t1.img" "$WORK/other.img" || fail "could not make the link" ;;
  esac
  ( cd "$WORK" && TAMSEL_DRIVE_A=$MASTER TAMSEL_GANG=$gang \
      timeout 20 setsid -w "$BIN" A: 2 SOUNDON=NO </dev/null >"$WORK/stdout" 2>"$WORK/stderr" )
  status=$?
  [[ $status == 1 ]] || fail "exit status $status, expected 1"
  grep -qF -- "$text" "$WORK/stderr" || fail "standard error does not say \"$text\": $(cat "$WORK/stderr")"
  [[ ! -e $SWAP ]] || fail "the swap file was made"
  same_bytes "$MASTER" "$WORK/master.before"
  same_bytes "$WORK/t1.img" "$WORK/blank.img"
  same_bytes "$WORK/t2.img" "$WORK/t2.before"
}

case_refused_source() { refused "t1.img,master.img" "TAMSEL_GANG names the source drive A: (as \"master.img\")"; }
case_refused_source_absolute() { refused "$MASTER" "TAMSEL_GANG names the source drive A:"; }
case_refused_swap_file() { refused "t1.img,_Temp.%_%" "TAMSEL_GANG names the swap file _Temp.%_%"; }
case_refused_twice() { refused "t1.img,t2.img:t1.img" "TAMSEL_GANG names one drive twice (\"t1.img\" and \"t1.img\")"; }
# One image under a second name: a symbolic link, or a hard link made
# once the image exists.
refused_second_name() {
  local kind=$1
  LINK_KIND=$kind
  refused "t1.img,other.img" "TAMSEL_GANG names one drive twice (\"t1.img\" and \"other.img\")"
}
case_refused_twice_by_link() { refused_second_name symbolic; }
case_refused_twice_by_hard_link() { refused_second_name hard; }

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
