# shellcheck shell=bash
# Helpers for the duplication cases, on top of the tmux harness in
# lib_tmux.sh, which the sourcing script sources first: the program's start
# in a pane and the diskette images it copies.

export PATH="$PATH:/usr/sbin:/sbin" # mkfs.fat, outside an ordinary user's path

# Exit status 77 tells ctest the case was skipped: only for missing tools.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    skip "not installed: ${missing[*]}"
  fi
}

# Row n (1-based) of the screen.
row() { screen | sed -n "$1p"; }

# Waits until a row, without its padding, reads the expected text; any
# further arguments are texts that must not appear on the screen meanwhile.
#   wait_row <row> <expected> [forbidden]...
wait_row() {
  local number=$1 expected=$2 until line forbidden
  shift 2
  until=$(deadline)
  while :; do
    for forbidden in "$@"; do
      ! screen | grep -qF -- "$forbidden" || fail "\"$forbidden\" appeared while waiting for row $number"
    done
    line=$(row "$number")
    line=${line#"${line%%[! ]*}"}
    line=${line%"${line##*[! ]}"}
    [[ $line != "$expected" ]] || return 0
    ((SECONDS < until)) || fail "row $number is \"$line\", expected \"$expected\""
    sleep 0.05
  done
}
wait_row_one() { wait_row 1 "$@"; }

# Row 1 while the target of a batch is asked for that leaves the given count
# of copies to make, this one included: "Copies remaining 3", then 2, and
# blank for the last. Every target of a batch shows the same prompt, so a
# wait for the next one waits for this row: the prompt of the target before
# may still be on the screen while that target is written and verified.
copies_row() {
  (($1 > 1)) && echo "Copies remaining $1" || echo ""
}

# Starts the program in an 80 x 25 pane (80 x PANE_ROWS when that is set),
# in the work folder:
#   start_program VAR=value... -- parameter...
# The wrapper leaves the exit status in ${FILES}status when the program ends
# and notes the terminal modes before and after (expect_terminal_restored).
# UNDER, when set, is what the program runs under (see injected, slowed).
# The program starts on a tmux server of its own; beside the one that runs
# (see beside), in a second session of the same server.
start_program() {
  local assignments=() parameters=() quoted=""
  while (($#)) && [[ $1 != -- ]]; do
    assignments+=("$1")
    shift
  done
  (($#)) && shift
  parameters=("$@")
  rm -f "${FILES}status" "${FILES}stderr"
  local word files
  for word in env "${assignments[@]}" "$BIN" "${parameters[@]}"; do
    quoted+=" $(printf '%q' "$word")"
  done
  files=$(printf '%q' "$FILES")
  local command="cd $(printf '%q' "$WORK") && stty -g >${files}modes.before &&${UNDER:+ $UNDER}$quoted 2>${files}stderr;"
  command+=" echo \$? >${files}status.tmp; stty -g >${files}modes.after;"
  command+=" mv ${files}status.tmp ${files}status; exec sleep 600"
  if [[ $SESSION == e ]]; then
    open_pane 80 "${PANE_ROWS:-25}" "$command"
  else
    tm new-session -d -s "$SESSION" -x 80 -y "${PANE_ROWS:-25}" "$command" || fail "tmux could not start a second session"
  fi
}

# Runs a helper (start_program, wait_for, keys, expect_exit...) on a second
# program that runs beside the first in the same folder:
#   beside wait_for "text"
beside() {
  local SESSION=beside FILES=$WORK/beside.
  "$@"
}

# A formatted diskette image of the given size in KiB, made by mkfs.fat. A
# source gets random bytes after its boot sector, so that every sector of a
# copy can be told apart; a blank target keeps its empty file system.
#   make_image <image> <kilobytes> source|blank
make_image() {
  local path=$1 kib=$2 kind=$3
  mkfs.fat -C "$path" "$kib" >/dev/null || fail "mkfs.fat could not make $path"
  if [[ $kind == source ]]; then
    head -c $((kib * 1024 - 512)) /dev/urandom |
      dd of="$path" bs=512 seek=1 conv=notrunc status=none || fail "could not fill $path"
  fi
}

# Diskette images. A master holds a text file, a file of random bytes and
# a folder with a file in it, so that a copy that loses or moves any sector
# differs from it.
#   make_master <image> <kilobytes: 360 720 1200 1440 2880>
make_master() {
  local image=$1 kilobytes=$2 files="$WORK/files.$RANDOM"
  mkdir -p "$files/SUB"
  echo "master diskette of $kilobytes K" >"$files/README.TXT"
  head -c $((kilobytes * 300)) /dev/urandom >"$files/DATA.BIN"
  head -c 3000 /dev/urandom >"$files/SUB/INNER.BIN"
  mformat -C -f "$kilobytes" -v MASTER -i "$image" :: >/dev/null ||
    fail "mformat could not make $image"
  mcopy -s -i "$image" "$files/README.TXT" "$files/DATA.BIN" "$files/SUB" :: ||
    fail "mcopy could not fill $image"
  rm -rf "$files"
}

# A blank formatted diskette image of the given size, made by mkfs.fat.
make_blank() {
  local image=$1 kilobytes=$2
  rm -f "$image"
  mkfs.fat -C "$image" "$kilobytes" >/dev/null || fail "mkfs.fat could not make $image"
}

# A formatted image that already holds a file.
make_used() {
  local image=$1 kilobytes=$2
  make_blank "$image" "$kilobytes"
  echo "old contents" >"$WORK/OLD.TXT"
  mcopy -i "$image" "$WORK/OLD.TXT" :: || fail "mcopy could not fill $image"
}

same_bytes() {
  cmp -s "$1" "$2" || fail "$(basename "$1") differs from $(basename "$2"): $(cmp "$1" "$2" 2>&1 | head -1)"
}

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# strace, for the cases that hold or fail the program's system calls.
need_strace() {
  command -v strace >/dev/null 2>&1 || skip "strace is not installed"
  strace -qq -o /dev/null true 2>/dev/null || skip "strace may not trace here"
}
# The leak checker of a sanitized build cannot work under ptrace and would
# fail the exit status.
under_strace() {
  echo "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -qq -o /dev/null $*"
}

# Copies of image files are far too fast to be caught in the middle: a case
# that must act during a copy runs the program under strace, which holds or
# fails the drive's transfers.
CHUNK=61440  # 120 sectors, the program's unit of transfer
SLOW_MICROSECONDS=${SLOW_MICROSECONDS:-150000}  # each held transfer: 48 chunks take over 7 s

# The program's process: the pane's shell runs it, or strace, which runs it.
program_pid() {
  local shell child grandchild
  shell=$(pane_flags '#{pane_pid}')
  child=$(pgrep -P "$shell" | head -n 1)
  [[ -n $child ]] || return 1
  grandchild=$(pgrep -P "$child" | head -n 1)
  if [[ -n $grandchild ]] && [[ $(readlink "/proc/$child/exe") != "$BIN" ]]; then
    echo "$grandchild"
  else
    echo "$child"
  fi
}

# The bytes the program has read so far, from the terminal and from files.
bytes_read() {
  local pid
  pid=$(program_pid) || return 1
  sed -n 's/^rchar: //p' "/proc/$pid/io"
}
# The program sleeps in its wait for input, as it does between keys.
sleeps_in_input_wait() {
  local pid
  pid=$(program_pid) || return 1
  [[ $(sed 's/^.*) //' "/proc/$pid/stat" | cut -c1) == S && $(cat "/proc/$pid/wchan") == *poll* ]]
}
# The program has read past the count and waits for input, twice in a row
# with nothing read between.
settled_after() {
  local before=$1 first
  first=$(bytes_read) && ((first > before)) && sleeps_in_input_wait || return 1
  sleep 0.1
  [[ $(bytes_read) == "$first" ]] && sleeps_in_input_wait
}

# Presses keys whose answer may show the same screen again (a prompt asked
# once more, an error box after a Retry that failed the same way), where
# no text can tell the new state from the old: waits until the program has
# read the keys and, done with them, waits for the next.
#   press_and_settle <key>...
press_and_settle() {
  local before
  before=$(bytes_read) || fail "the program's process was not found"
  keys "$@"
  wait_until "the program taking $* and waiting again" settled_after "$before"
}

# strace holding every drive transfer of one kind.
slowed() { under_strace "-e trace=$1 -e inject=$1:delay_exit=$SLOW_MICROSECONDS"; }

# One system call on one file goes wrong: the `when`-th call of the kind on
# that file gets the injected result (error=EIO, or retval=N: success
# reported and nothing done). The program then runs under strace.
#   inject_once <file> <system call> <result> <when>
inject_once() {
  local file=$1 call=$2 result=$3 when=$4
  need_strace
  UNDER=$(under_strace "-P $(printf '%q' "$file") -e trace=$call -e inject=$call:$result:when=$when")
}

size_at_least() { (($(file_size "$1") >= $2)); }
# The first `bytes` of two files are the same.
same_prefix() { cmp -s -n "$3" "$1" "$2"; }
# Chunk `index` (from 0) of two files is the same.
same_chunk() {
  cmp -s <(tail -c +$(($3 * CHUNK + 1)) "$1" | head -c $CHUNK) \
         <(tail -c +$(($3 * CHUNK + 1)) "$2" | head -c $CHUNK)
}

# The whole chunks that the program has got through, judged by the file it
# wrote: the count of leading chunks equal to the source's.
chunks_equal_to() {
  local file=$1 source=$2 chunks=$3 k=0
  while ((k < chunks)) && same_chunk "$file" "$source" "$k"; do k=$((k + 1)); done
  echo "$k"
}
