# shellcheck shell=bash
# The harness shared by the end-to-end scripts: the real program runs in a
# pane of a detached tmux server with a socket of its own, keys go in with
# send-keys and the screen comes back with capture-pane. Every wait polls
# the screen against a deadline instead of sleeping a fixed time.
#
# The sourcing script sets BIN (the program) and CASE (the case's name)
# first, and may set DEADLINE_SECONDS (else TAMSEL_E2E_DEADLINE, else 20).
# Sourcing makes the work folder WORK; the program's wrapper leaves its
# standard error in $WORK/stderr and its exit status in $WORK/status. The
# tmux servers and the work folder go when the script ends; a script with
# more to undo before the folder goes redefines cleanup_case.

: "${DEADLINE_SECONDS:=${TAMSEL_E2E_DEADLINE:-20}}"
export LC_ALL=C.UTF-8 # character counts of captured lines are in characters

# Exit status 77 tells ctest the case was skipped.
skip() {
  echo "$*: skipped"
  exit 77
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-e2e.XXXXXX")
# The program that the helpers below look at and type into: the tmux
# session of its pane, and the start of the names of the files its wrapper
# leaves (status, stderr, modes.before, modes.after). A case that runs a
# second program beside the first points both at it for one call (beside,
# in lib_duplication.sh).
SESSION=e
FILES=$WORK/
# Each start of the program gets a tmux server of its own, so that a new
# one never meets the previous one shutting down.
RUNS=0
SOCKET="tamsel-e2e-$$-$CASE-$RUNS"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup_case() { :; }
# Ends a tmux server and what still runs in its panes. The programs are
# killed outright first: a program left at a prompt would otherwise only get
# the hang-up of its vanished terminal, and under LeakSanitizer an exit that
# races the orphaned process group's SIGCONT can hang and spin for ever.
stop_server() {
  local socket=$1 pane child
  for pane in $(tmux -L "$socket" -f /dev/null list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    for child in $(cat /proc/"$pane"/task/*/children 2>/dev/null); do
      kill -KILL "$child" 2>/dev/null
    done
    kill -KILL "$pane" 2>/dev/null
  done
  tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1
}
cleanup_work() {
  local run
  for ((run = 0; run <= RUNS; run++)); do
    stop_server "tamsel-e2e-$$-$CASE-$run"
  done
  cleanup_case
  rm -rf "$WORK"
}
trap cleanup_work EXIT

# Starts the shell command in a detached session "e" of the given size, on
# a new tmux server:
#   open_pane <columns> <rows> <command>
open_pane() {
  local columns=$1 rows=$2 command=$3
  stop_server "$SOCKET"
  RUNS=$((RUNS + 1))
  SOCKET="tamsel-e2e-$$-$CASE-$RUNS"
  tm new-session -d -s e -x "$columns" -y "$rows" "$command" || fail "tmux could not start a session"
}

screen() { tm capture-pane -p -t "$SESSION" 2>/dev/null; }
pane_flags() { tm display-message -p -t "$SESSION" "$1"; }
keys() { tm send-keys -t "$SESSION" "$@"; }

fail() {
  echo "FAIL ($CASE): $*"
  echo "--- screen ---"
  screen
  if [[ -s ${FILES}stderr ]]; then
    echo "--- standard error ---"
    cat "${FILES}stderr"
  fi
  exit 1
}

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
    [[ ! -f ${FILES}status ]] || fail "the program ended with status $(cat "${FILES}status") before \"$text\" appeared"
    sleep 0.05
  done
}

# Waits until the command succeeds, while the program runs.
wait_until() {
  local what=$1 until
  shift
  until=$(deadline)
  while ! "$@"; do
    ((SECONDS < until)) || fail "$what did not happen"
    [[ ! -f ${FILES}status ]] || fail "the program ended with status $(cat "${FILES}status") before $what"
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

# Writes the text over the pane's terminal from outside, as another program
# sharing the terminal would (after clearing it), and waits until it shows.
# A screen the program must draw anew (after a resize, after a stop) then
# shows that it did by the text going away: a text of the program's that was
# on the screen before proves nothing.
scribble() {
  local text=$1 tty
  tty=$(pane_flags '#{pane_tty}')
  printf '\e[H\e[2J%s' "$text" >"$tty" || fail "could not write to the pane's terminal $tty"
  wait_for "$text"
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected=$1 until status
  until=$(deadline)
  while [[ ! -f ${FILES}status ]]; do
    ((SECONDS < until)) || fail "the program did not end"
    sleep 0.05
  done
  status=$(cat "${FILES}status")
  [[ $status == "$expected" ]] || fail "exit status $status, expected $expected"
}

# After the end: main screen back, cursor shown, mouse reporting off and the
# terminal modes as they were (${FILES}modes.before and ${FILES}modes.after,
# noted by the wrapper with stty -g).
expect_terminal_restored() {
  local flags
  flags=$(pane_flags '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}')
  [[ $flags == "0 1 0 0 0" ]] || fail "terminal not restored: alternate, cursor, mouse flags are $flags"
  cmp -s "${FILES}modes.before" "${FILES}modes.after" || fail "terminal modes not restored"
  ! screen | grep -qF "Copies requested" || fail "the program's screen is still shown"
}
