#!/usr/bin/env bash
# Whole runs of the real program in a tmux pane, judged by how they end: the
# copies on disk, the summary printed after the screen is given back, the
# duplication log and the exit status. A diskette replaced while a pass works
# on it, a master named again as a target, a run cut short in the middle of
# a target, an image that lacks sectors of the source, and the exit status of
# runs that copy nothing.
#
#   whole_run_e2e.sh <tamsel binary> <case>
#
# Copies of image files are far too fast to be caught in the middle. The
# cases that act during a copy run the program under strace, which holds
# every sector transfer of one kind (pread64 for a source, pwrite64 for a
# target) for a fixed time, or fails one of them; the script polls the swap
# file or the target image and acts once the copy is known to be under way.
# Every wait has a deadline and polls; nothing sleeps a fixed time.
#
# Exit status 0 passed, 1 failed, 77 skipped (a tool the case needs is
# missing, or the machine does not allow it).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
DEADLINE_SECONDS=${TAMSEL_E2E_DEADLINE:-30}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_duplication.sh"
require_tools tmux mkfs.fat mformat mcopy

MOUNTED=""
cleanup_case() { [[ -z $MOUNTED ]] || umount -l "$MOUNTED" 2>/dev/null; }

RUN=$WORK/run  # the program's current folder, where its swap file goes
mkdir "$RUN"
SWAP="$RUN/_Temp.%_%"
LOG=$WORK/copies.jsonl
MASTER=$WORK/master.img
TARGET=$WORK/copy1.img

CHUNK_SECTORS=120

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
TARGET_PROMPT="in TARGET drive A"
CHOICE="Exit to Main Menu"
ERROR_TITLE="Recommend (A)bort"
DISK_CHANGED="Invalid disk change."
QUESTION="Do you wish to quit?"

# The shell words that run the program with the duplication log $LOG, its
# standard error into $WORK/stderr; UNDER, when set, is what it runs under
# (see slowed, inject_once), OUTPUT, when set, where its standard output goes,
# written after the command ("| tee file", "> file"):
#   program_line VAR=value... -- parameter...
program_line() {
  local assignments=("TAMSEL_LOG=$LOG") quoted="" word
  while (($#)) && [[ $1 != -- ]]; do
    assignments+=("$1")
    shift
  done
  (($#)) && shift
  for word in env "${assignments[@]}" "$BIN" "$@"; do
    quoted+=" $(printf '%q' "$word")"
  done
  echo "${UNDER:+$UNDER }$quoted 2>$(printf '%q' "$WORK/stderr")${OUTPUT:+ $OUTPUT}"
}

# Starts the program (program_line's arguments) in an 80 x 25 pane, in $RUN.
# The wrapper, a bash script, leaves the exit status in $WORK/status when the
# program ends, that of the pipeline under pipefail, and notes the terminal
# modes before and after (expect_terminal_restored). It outlives a hangup of
# the terminal, to note the status, and then ends.
start() {
  rm -f "$WORK/status" "$WORK/stderr"
  local work command
  work=$(printf '%q' "$WORK")
  command="trap : HUP; set -o pipefail; cd $(printf '%q' "$RUN") && stty -g >$work/modes.before &&"
  command+=" $(program_line "$@"); echo \$? >$work/status.tmp; stty -g >$work/modes.after;"
  command+=" mv $work/status.tmp $work/status; [[ ! -t 0 ]] || exec sleep 600"
  printf '%s\n' "$command" >"$WORK/pane.sh"
  open_pane 80 25 "bash $work/pane.sh"
}

# The bytes of two files from the offset on are the same.
same_from() { cmp -s <(tail -c +$(($3 + 1)) "$1") <(tail -c +$(($3 + 1)) "$2"); }
# The file holds only zeros from the offset on.
zeros_from() { cmp -s <(tail -c +$(($2 + 1)) "$1") <(head -c $(($(file_size "$1") - $2)) /dev/zero); }
chunks_of() { echo $(($(file_size "$1") / CHUNK)); }

# A master diskette image made by mformat and filled by mcopy: a text file
# and a file of random bytes that takes nearly all the room, so that every
# chunk of the image differs from a blank's and from another master's.
#   make_master_full <image> <kilobytes>
make_master_full() {
  local image=$1 kib=$2 files=$WORK/files
  rm -rf "$files" "$image"
  mkdir "$files"
  echo "master diskette $(basename "$image") of $kib K" >"$files/README.TXT"
  head -c $(((kib - 64) * 1024)) /dev/urandom >"$files/FILL.BIN"
  mformat -C -f "$kib" -v MASTER -i "$image" :: >/dev/null || fail "mformat could not make $image"
  mcopy -i "$image" "$files/README.TXT" "$files/FILL.BIN" :: || fail "mcopy could not fill $image"
  rm -rf "$files"
}

# The master and a blank target of the same size, and a copy of each.
make_pair() {
  make_master_full "$MASTER" "$1"
  make_blank "$TARGET" "$1"
  cp "$TARGET" "$WORK/blank.img"
  cp "$MASTER" "$WORK/master.before"
}

# The source prompt's Ok, then the target prompt's once the source is read.
read_and_write() {
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
  keys Enter
}

# The pane's text with wrapped lines joined, so that a long line of the
# summary is found whole.
joined() { tm capture-pane -p -J -t e 2>/dev/null; }

# After the end: the summary holds each given line. When a swap file is
# left, its line, the summary's last, has come too, so that what the summary
# lacks is known to be lacking.
expect_summary() {
  local line until
  [[ ! -e $SWAP ]] || set -- "$@" "tamsel: swap file $SWAP (kept for DOITAGAIN)."
  until=$(deadline)
  for line in "$@"; do
    while ! summary_has "$line"; do
      ((SECONDS < until)) || fail "the summary lacks \"$line\""
      sleep 0.05
    done
  done
}
summary_has() { joined | grep -qF -- "$1"; }
summary_lacks() { ! summary_has "$1" || fail "the summary says \"$1\""; }

# The duplication log holds one line, with each of the given texts in it.
expect_log() {
  local field
  [[ -f $LOG ]] || fail "no duplication log was written"
  (($(wc -l <"$LOG") == 1)) || fail "the log holds $(wc -l <"$LOG") lines: $(cat "$LOG")"
  for field in "$@"; do
    grep -qF -- "$field" "$LOG" || fail "the log line lacks $field: $(cat "$LOG")"
  done
}

# Answers Ignore in each error box while the source is read, until the text
# shows. A box is a new one when the reading bar (row 9) shows another
# chunk than the box answered last; IGNORED counts the boxes.
ignore_boxes_until() {
  local text=$1 snapshot shown answered="" until
  IGNORED=0
  until=$(deadline)
  while :; do
    snapshot=$(screen)
    [[ $snapshot != *"$text"* ]] || return 0
    if [[ $snapshot == *"$ERROR_TITLE"* ]]; then
      shown=$(sed -n 9p <<<"$snapshot" | grep -o '[0-9]*%')
      if [[ -n $shown && $shown != "$answered" ]]; then
        keys i
        answered=$shown
        IGNORED=$((IGNORED + 1))
        until=$(deadline)
      fi
    fi
    ((SECONDS < until)) || fail "\"$text\" did not appear after $IGNORED boxes answered Ignore"
    [[ ! -f $WORK/status ]] || fail "the program ended with status $(cat "$WORK/status")"
    sleep 0.05
  done
}

# ---------------------------------------------------------------------------
# The target diskette is replaced (a fresh blank renamed over its path) when
# about a third of it is written. The write stops with an invalid disk change
# before anything reaches the new diskette. $1 is the answer:
#   retry: the new diskette is written from its first chunk, a whole copy;
#   ignore: the target is given up, every sector counted as not written, and
#           the new diskette stays as it was put in.
target_replaced() {
  local answer=$1
  need_strace
  make_pair 2880
  UNDER=$(slowed pwrite64)
  start "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  read_and_write
  wait_until "a third of the target written" same_prefix "$TARGET" "$MASTER" $((16 * CHUNK))
  cp "$WORK/blank.img" "$WORK/new.img"
  mv "$WORK/new.img" "$TARGET"
  wait_for "$DISK_CHANGED" "$CHOICE"
  wait_for "Diskette changed while it was copied."
  wait_for "$ERROR_TITLE"
  wait_for "Ignore"  # a target's box
  same_bytes "$TARGET" "$WORK/blank.img"  # nothing reached the new diskette
  if [[ $answer == retry ]]; then
    keys r
    wait_gone "$DISK_CHANGED"
    wait_for "$CHOICE" "$DISK_CHANGED" "$ERROR_TITLE"
    ! screen | grep -qF "INCOMPLETE" || fail "a whole copy is called incomplete"
    keys c
    expect_exit 0
    expect_terminal_restored
    expect_summary "tamsel: 1 copy written, 0 verified, 0 incomplete."
    same_bytes "$TARGET" "$MASTER"
    expect_log '"result":"written"' '"sectors_not_written":0'
  else
    keys i
    wait_gone "$DISK_CHANGED"
    wait_for "INCOMPLETE: 5760 sectors not written" "$ERROR_TITLE"
    wait_for "$CHOICE" "$ERROR_TITLE"
    keys c
    expect_exit 2  # an incomplete copy
    expect_terminal_restored
    expect_summary "tamsel: 1 copy written, 0 verified, 1 incomplete."
    same_bytes "$TARGET" "$WORK/blank.img"
    expect_log '"result":"incomplete"' '"sectors_not_written":5760'
  fi
  same_bytes "$SWAP" "$MASTER"
  same_bytes "$MASTER" "$WORK/master.before"
}

case_target_replaced_retry() { target_replaced retry; }
case_target_replaced_ignore() { target_replaced ignore; }

# ---------------------------------------------------------------------------
# The source is replaced by a second master (renamed over its path) when
# about a third of it is read. The box offers no Ignore: an image of two
# diskettes is never kept. Retry reads the second master whole, and the swap
# file, the copy and the log's digest are all the second master's.
case_source_replaced() {
  need_strace
  require_tools sha256sum
  make_pair 2880
  make_master_full "$WORK/second.img" 2880
  UNDER=$(slowed pread64)
  start "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_until "a third of the source read" size_at_least "$SWAP" $((16 * CHUNK))
  cp "$WORK/second.img" "$WORK/new.img"
  mv "$WORK/new.img" "$MASTER"
  wait_for "$DISK_CHANGED" "$TARGET_PROMPT"
  wait_for "Diskette changed while it was copied."
  wait_for "$ERROR_TITLE"
  ! screen | grep -qF "Ignore" || fail "the source's box offers Ignore"
  keys r
  wait_gone "$DISK_CHANGED"
  wait_for "$TARGET_PROMPT" "$DISK_CHANGED" "$ERROR_TITLE"
  same_bytes "$SWAP" "$WORK/second.img"
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit 0
  expect_terminal_restored
  expect_summary "tamsel: 1 copy written, 0 verified, 0 incomplete."
  same_bytes "$TARGET" "$WORK/second.img"
  expect_log "\"sha256\":\"$(sha256sum "$WORK/second.img" | cut -d ' ' -f 1)\"" '"result":"written"'
}

# ---------------------------------------------------------------------------
# A run cut short while the target is written: the target is counted as an
# incomplete copy in the summary and the log, with the sectors it never got
# as not written, and the exit status says the run did not complete.
#   cut_short abort|quit|term|hangup
# abort: the 12th chunk's write fails (EIO) and the error box gets Abort;
# quit: a key during the copy, then Yes (Enter) to the question to quit;
# term, hangup: SIGTERM, SIGHUP to the program.
cut_short() {
  local how=$1 status size=2880
  case $how in
    abort) size=1440 status=2 ;;
    quit) status=2 ;;
    term) status=143 ;;
    hangup) status=129 ;;
  esac
  make_pair "$size"
  if [[ $how == abort ]]; then
    inject_once "$TARGET" pwrite64 error=EIO 12
  else
    need_strace
    UNDER=$(slowed pwrite64)
  fi
  start "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  read_and_write
  case $how in
    abort)
      wait_for "$ERROR_TITLE" "$CHOICE"
      keys a
      ;;
    quit)
      wait_until "three chunks of the target written" same_prefix "$TARGET" "$MASTER" $((3 * CHUNK))
      keys x
      wait_for "$QUESTION" "$CHOICE"
      keys Enter  # Yes
      ;;
    term | hangup)
      wait_until "three chunks of the target written" same_prefix "$TARGET" "$MASTER" $((3 * CHUNK))
      local pid
      pid=$(program_pid) || fail "the program's process was not found"
      if [[ $how == term ]]; then kill -TERM "$pid"; else kill -HUP "$pid"; fi
      ;;
  esac
  expect_exit "$status"
  expect_terminal_restored
  expect_summary "tamsel: 1 copy written, 0 verified, 1 incomplete."
  local chunks written
  chunks=$(chunks_of "$MASTER")
  written=$(chunks_equal_to "$TARGET" "$MASTER" "$chunks")
  if [[ $how == abort ]]; then
    ((written == 11)) || fail "$written chunks of the target were written, not the 11 before the failure"
  else
    ((written >= 3 && written < chunks)) || fail "$written chunks of the target were written"
  fi
  same_from "$TARGET" "$WORK/blank.img" $((written * CHUNK)) ||
    fail "the target changed beyond the $written chunks written"
  expect_log '"result":"incomplete"' \
             "\"sectors_not_written\":$(((chunks - written) * CHUNK_SECTORS))"
  same_bytes "$SWAP" "$MASTER"
}

# The terminal closed (its tmux session killed, the terminal's master side
# gone): a hangup, whether the end of the program's input or the SIGHUP
# reaches it first. Status 129, after the shutdown steps: the summary
# (standard output, into a file here) and, when a target was being written,
# the target counted incomplete there and in the log.
#   terminal_closed script|interactive writing|prompt
# script: the program runs under a bash script, which outlives the hangup to
# note the status; interactive: it is typed at an interactive shell, in a
# subshell that does the same. writing: the terminal is closed while the
# target is written; prompt: at the source prompt.
terminal_closed() {
  local how=$1 when=$2
  need_strace
  make_pair 2880
  UNDER=$(slowed pwrite64)
  local program=("TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO)
  if [[ $how == script ]]; then
    OUTPUT="> $WORK/run.txt" start "${program[@]}"
  else
    rm -f "$WORK/status" "$WORK/stderr"
    open_pane 80 25 "env HISTFILE= PS1='$ ' bash --norc --noprofile -i"
    local work line
    work=$(printf '%q' "$WORK")
    line="(trap : HUP; cd $(printf '%q' "$RUN") && $(OUTPUT="> $work/run.txt" program_line "${program[@]}");"
    line+=" echo \$? >$work/status.tmp; mv $work/status.tmp $work/status)"
    keys -l "$line"
    keys Enter
  fi
  if [[ $when == prompt ]]; then
    wait_for "$SOURCE_PROMPT"
    tm kill-session -t e
    expect_exit 129
    grep -qFx "tamsel: 0 copies written, 0 verified, 0 incomplete." "$WORK/run.txt" ||
      fail "the summary is not in the file: $(cat "$WORK/run.txt")"
    [[ ! -e $LOG ]] || fail "a log line was written: $(cat "$LOG")"
    return
  fi
  read_and_write
  wait_until "three chunks of the target written" same_prefix "$TARGET" "$MASTER" $((3 * CHUNK))
  tm kill-session -t e
  expect_exit 129
  local chunks written
  chunks=$(chunks_of "$MASTER")
  written=$(chunks_equal_to "$TARGET" "$MASTER" "$chunks")
  ((written >= 3 && written < chunks)) || fail "$written chunks of the target were written"
  grep -qFx "tamsel: 1 copy written, 0 verified, 1 incomplete." "$WORK/run.txt" ||
    fail "the summary is not in the file: $(cat "$WORK/run.txt")"
  expect_log '"result":"incomplete"' \
             "\"sectors_not_written\":$(((chunks - written) * CHUNK_SECTORS))"
}

case_terminal_closed_script() { terminal_closed script writing; }
case_terminal_closed_interactive() { terminal_closed interactive writing; }
case_terminal_closed_prompt() { terminal_closed script prompt; }
case_terminal_closed_prompt_interactive() { terminal_closed interactive prompt; }

case_abort_writing() { cut_short abort; }
case_quit_writing() { cut_short quit; }
case_sigterm_writing() { cut_short term; }
case_sighup_writing() { cut_short hangup; }

# ---------------------------------------------------------------------------
# A 1.44M master whose boot sector is a 2.88M one: the program takes it for
# a 2.88M diskette, and the second half cannot be read. Each of its chunks
# gets Ignore; the copy onto a 2.88M blank with VERIFY=YES reads back equal
# to the image, but the image is not the source: the copy is salvaged, never
# verified, and the run did not complete.
case_salvaged_unreadable() {
  make_master_full "$MASTER" 1440
  make_blank "$TARGET" 2880
  # The parameter block (bytes 11 to 35) of a real 2.88M boot sector: 5760
  # sectors, 2 sectors a cluster, 240 root entries, 36 sectors a track.
  dd if="$TARGET" of="$MASTER" bs=1 skip=11 seek=11 count=25 conv=notrunc status=none ||
    fail "could not patch the master's boot sector"
  start "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 VERIFY=YES SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "Copying 2.88M diskette to swap file"
  ignore_boxes_until "$TARGET_PROMPT"
  ((IGNORED == 24)) || fail "$IGNORED boxes for the 24 chunks beyond the image's end"
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_for "Salvaged"
  ! screen | grep -qF "Verified" || fail "a salvaged copy is called verified"
  keys c
  expect_exit 2  # a salvaged copy
  expect_terminal_restored
  expect_summary "tamsel: 1 copy written, 0 verified, 0 incomplete, 1 salvaged." \
                 "tamsel: 2880 sectors of the source could not be read"
  summary_lacks "sectors of the image were lost"
  same_prefix "$TARGET" "$MASTER" "$(file_size "$MASTER")" || fail "the copy's first half is not the master"
  zeros_from "$TARGET" "$(file_size "$MASTER")" || fail "the copy's second half is not zeros"
  expect_log '"result":"salvaged"' '"sectors_not_written":0' '"unreadable_source_sectors":2880'
}

# The swap file's file system (a 2000 KiB tmpfs) fills up while a 2.88M
# master is read, and every chunk it cannot take gets Ignore. The copy has
# zeros there: it is salvaged, and the summary says image sectors were lost,
# not that the source could not be read.
case_salvaged_swap_full() {
  [[ $(id -u) == 0 ]] || skip "mounting a tmpfs needs root"
  mount -t tmpfs -o size=2000k tamsel-swap "$RUN" 2>/dev/null || skip "no tmpfs can be mounted here"
  MOUNTED=$RUN
  make_pair 2880
  start "TAMSEL_DRIVE_A=$MASTER:$TARGET" -- A: 1 SOUNDON=NO
  wait_for "$SOURCE_PROMPT"
  keys Enter
  wait_for "Copying 2.88M diskette to swap file"
  ignore_boxes_until "$TARGET_PROMPT"
  ((IGNORED > 0)) || fail "the swap file took the whole image"
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  wait_for "Salvaged"
  keys c
  expect_exit 2  # a salvaged copy
  expect_terminal_restored
  local chunks kept lost
  chunks=$(chunks_of "$MASTER")
  kept=$((chunks - IGNORED))
  lost=$((IGNORED * CHUNK_SECTORS))
  expect_summary "tamsel: 1 copy written, 0 verified, 0 incomplete, 1 salvaged." \
                 "tamsel: $lost sectors of the image were lost: the swap file could not take them"
  summary_lacks "could not be read"
  (($(chunks_equal_to "$TARGET" "$MASTER" "$chunks") == kept)) ||
    fail "the copy does not hold the $kept chunks the swap file took"
  zeros_from "$TARGET" $((kept * CHUNK)) || fail "the chunks lost from the image are not zeros on the copy"
  expect_log '"result":"salvaged"' '"unreadable_source_sectors":0'
}

# ---------------------------------------------------------------------------
# The master named again as the first target: refused before anything is
# written, even with OVERWRITE=YES; Retry asks again and the next diskette
# of the stack gets a verified copy.
case_master_as_target() {
  make_pair 1440
  local before
  before=$(stat -c '%i %y' "$MASTER")
  start "TAMSEL_DRIVE_A=$MASTER:$MASTER:$TARGET" -- A: 1 OVERWRITE=YES VERIFY=YES SOUNDON=NO
  read_and_write
  wait_for "This is the SOURCE diskette." "$CHOICE"
  wait_for "Insert another one to copy onto."
  ! screen | grep -qF "Ignore" || fail "the refusal offers Ignore"
  same_bytes "$MASTER" "$WORK/master.before"
  [[ $(stat -c '%i %y' "$MASTER") == "$before" ]] || fail "the master was written"
  keys r
  wait_gone "This is the SOURCE diskette."
  wait_for "$TARGET_PROMPT" "$ERROR_TITLE"
  keys Enter
  wait_for "$CHOICE" "$ERROR_TITLE"
  keys c
  expect_exit 0
  expect_terminal_restored
  expect_summary "tamsel: 1 copy written, 1 verified, 0 incomplete."
  same_bytes "$TARGET" "$MASTER"
  same_bytes "$MASTER" "$WORK/master.before"
  [[ $(stat -c '%i %y' "$MASTER") == "$before" ]] || fail "the master was written"
  expect_log '"result":"verified"'
}

# Starts the program on the drive with the parameters and answers it: each
# text is waited for and answered with its key (none when the key is ""; a
# text that starts with ! is waited for until it has gone instead).
#   answered_run <drive> <parameter>... -- [<text> <key>]...
answered_run() {
  local drive=$1 parameters=()
  shift
  while [[ $1 != -- ]]; do
    parameters+=("$1")
    shift
  done
  shift
  start "TAMSEL_DRIVE_A=$drive" -- "${parameters[@]}"
  while (($#)); do
    if [[ $1 == !* ]]; then wait_gone "${1#!}"; else wait_for "$1"; fi
    [[ -z $2 ]] || keys "$2"
    shift 2
  done
}

# ---------------------------------------------------------------------------
# Runs that write nothing: quitting at the source prompt is a run the user
# ended, status 0; a source of no diskette type and DOITAGAIN without a swap
# file cannot copy at all, status 2. (The other rows of the exit status, a
# whole copy 0, a verified one 0, Abort in a copy error box 2, an incomplete
# copy 2, are the cases above.)
#   exit_row <name> <status> <drive> <parameter>... -- [<text> <key>]...
# The program is started and answered as answered_run does.
exit_row() {
  local name=$1 status=$2
  shift 2
  echo "row: $name"
  rm -f "$SWAP"
  answered_run "$@"
  expect_exit "$status"
  expect_terminal_restored
  expect_summary "tamsel: 0 copies written, 0 verified, 0 incomplete."
  [[ ! -e $LOG ]] || fail "a log line was written: $(cat "$LOG")"
}

case_exit_status() {
  make_master_full "$MASTER" 1440
  make_blank "$WORK/odd.img" 1000  # a FAT file system of no diskette's size
  exit_row "quit at the source prompt" 0 "$MASTER" A: 1 SOUNDON=NO -- "$SOURCE_PROMPT" q
  exit_row "a source of no diskette type" 2 "$WORK/odd.img" A: 1 SOUNDON=NO -- \
    "$SOURCE_PROMPT" Enter "Unsupported drive type" Enter
  exit_row "DOITAGAIN without a swap file" 2 "$TARGET" A: 1 DOITAGAIN SOUNDON=NO -- \
    "File not Found." a
}

# ---------------------------------------------------------------------------
# The screen is drawn on the terminal itself (/dev/tty), so a run worked at
# the terminal can hand its summary to a pipe or a file, and its exit status
# to the script.
#   captured <name> <status> <output> <summary> <drive> <parameter>... -- [<text> <key>]...
# The program is started and answered as answered_run does, with its
# standard output sent to <output> ("| tee", "> file") $WORK/run.txt; the
# summary, whose first line is <summary>, must reach that file alone, with
# the exit status given.
captured() {
  local name=$1 status=$2 output=$3 summary=$4
  shift 4
  echo "row: $name"
  rm -f "$WORK/run.txt"
  OUTPUT="$output $WORK/run.txt" answered_run "$@"
  expect_exit "$status"
  expect_terminal_restored
  [[ ! -s $WORK/stderr ]] || fail "$name: standard error says: $(cat "$WORK/stderr")"
  grep -qFx "tamsel: $summary" "$WORK/run.txt" || fail "$name: the summary is not in the file: $(cat "$WORK/run.txt")"
  grep -qF "tamsel: swap file $SWAP (kept for DOITAGAIN)." "$WORK/run.txt" ||
    fail "$name: the swap file's line is not in the file: $(cat "$WORK/run.txt")"
  # The file holds the summary alone, none of the screen's drawing.
  ! grep -q $'\e' "$WORK/run.txt" || fail "$name: the screen's drawing went into the file"
  (($(wc -l <"$WORK/run.txt") == 2)) || fail "$name: the file holds more than the summary: $(cat "$WORK/run.txt")"
}

case_summary_captured() {
  make_pair 1440
  local t
  for t in 2 3; do cp "$WORK/blank.img" "$WORK/copy$t.img"; done
  make_blank "$WORK/odd.img" 1000  # a FAT file system of no diskette's size
  captured "three verified copies into a pipe" 0 "| tee" "3 copies written, 3 verified, 0 incomplete." \
    "$MASTER:$TARGET:$WORK/copy2.img:$WORK/copy3.img" A: 3 VERIFY=YES SOUNDON=NO -- \
    "$SOURCE_PROMPT" Enter "Copies remaining 3" "" "$TARGET_PROMPT" Enter \
    "Copies remaining 2" "" "$TARGET_PROMPT" Enter "!Copies remaining 2" "" "$TARGET_PROMPT" Enter \
    "$CHOICE" c
  for t in "$TARGET" "$WORK/copy2.img" "$WORK/copy3.img"; do same_bytes "$t" "$MASTER"; done
  # tee shows the summary on the terminal too, after the screen is given back.
  expect_summary "tamsel: 3 copies written, 3 verified, 0 incomplete."
  captured "a failed run into a pipe: status 2 through pipefail" 2 "| tee" \
    "0 copies written, 0 verified, 0 incomplete." \
    "$WORK/odd.img" A: 1 SOUNDON=NO -- "$SOURCE_PROMPT" Enter "Unsupported drive type" Enter
  cp "$WORK/blank.img" "$TARGET"
  captured "one copy into a file" 0 ">" "1 copy written, 0 verified, 0 incomplete." \
    "$MASTER:$TARGET" A: 1 SOUNDON=NO -- \
    "$SOURCE_PROMPT" Enter "$TARGET_PROMPT" Enter "$CHOICE" c
  summary_lacks "copy written"  # it went into the file alone
  same_bytes "$TARGET" "$MASTER"
}

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
