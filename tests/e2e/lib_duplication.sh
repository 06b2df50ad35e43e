# Helpers for end-to-end runs of the real program in a tmux pane, sourced by
# the duplication cases. Keys go in with send-keys, the screen comes back
# with capture-pane; every wait polls the screen against a deadline.
#
# The sourcing script sets BIN (the program) and CASE (the case's name)
# first. Each run gets its own work folder and its own tmux server, both
# removed when the script ends.

DEADLINE_SECONDS=${TAMSEL_E2E_DEADLINE:-20}
export LC_ALL=C.UTF-8 # character counts of captured lines are in characters
export PATH="$PATH:/usr/sbin:/sbin" # mkfs.fat, outside an ordinary user's path

# Exit status 77 tells ctest the case was skipped: only for missing tools.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "not installed: ${missing[*]}: skipped"
    exit 77
  fi
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-e2e.XXXXXX")
# Each start of the program gets a tmux server of its own, so that a new
# one never meets the previous one shutting down.
RUNS=0
SOCKET="tamsel-dup-$$-$CASE-$RUNS"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup_work() {
  local run
  for ((run = 0; run <= RUNS; run++)); do
    tmux -L "tamsel-dup-$$-$CASE-$run" -f /dev/null kill-server >/dev/null 2>&1
  done
  rm -rf "$WORK"
}
trap cleanup_work EXIT

screen() { tm capture-pane -p -t e 2>/dev/null; }

# Row n (1-based) of the screen.
row() { screen | sed -n "$1p"; }

fail() {
  echo "FAIL ($CASE): $*"
  echo "--- screen ---"
  screen
  if [[ -s $WORK/stderr ]]; then
    echo "--- standard error ---"
    cat "$WORK/stderr"
  fi
  exit 1
}

# Starts the program in an 80 x 25 pane, in the work folder:
#   start_program VAR=value... -- parameter...
# The wrapper leaves the exit status in $WORK/status when the program ends.
start_program() {
  local assignments=() parameters=() quoted=""
  while (($#)) && [[ $1 != -- ]]; do
    assignments+=("$1")
    shift
  done
  (($#)) && shift
  parameters=("$@")
  rm -f "$WORK/status" "$WORK/stderr"
  local word
  for word in env "${assignments[@]}" "$BIN" "${parameters[@]}"; do
    quoted+=" $(printf '%q' "$word")"
  done
  local command="cd $(printf '%q' "$WORK") &&$quoted 2>stderr; echo \$? >status.tmp; mv status.tmp status; exec sleep 600"
  tm kill-server >/dev/null 2>&1
  RUNS=$((RUNS + 1))
  SOCKET="tamsel-dup-$$-$CASE-$RUNS"
  tm new-session -d -s e -x 80 -y 25 "$command" || fail "tmux could not start a session"
}

keys() { tm send-keys -t e "$@"; }

deadline() { echo $((SECONDS + DEADLINE_SECONDS)); }

# Waits until the text is on the screen. Any further arguments are texts
# that must not appear meanwhile.
wait_for() {
  local text=$1 until forbidden snapshot
  shift
  until=$(deadline)
  while :; do
    snapshot=$(screen)
    for forbidden in "$@"; do
      [[ $snapshot != *"$forbidden"* ]] || fail "\"$forbidden\" appeared while waiting for \"$text\""
    done
    [[ $snapshot != *"$text"* ]] || return 0
    ((SECONDS < until)) || fail "\"$text\" did not appear"
    [[ ! -f $WORK/status ]] || fail "the program ended with status $(cat "$WORK/status") before \"$text\" appeared"
    sleep 0.05
  done
}

wait_gone() {
  local text=$1 until
  until=$(deadline)
  while screen | grep -qF -- "$text"; do
    ((SECONDS < until)) || fail "\"$text\" did not go away"
    sleep 0.05
  done
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected=$1 until status
  until=$(deadline)
  while [[ ! -f $WORK/status ]]; do
    ((SECONDS < until)) || fail "the program did not end"
    sleep 0.05
  done
  status=$(cat "$WORK/status")
  [[ $status == "$expected" ]] || fail "exit status $status, expected $expected"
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
