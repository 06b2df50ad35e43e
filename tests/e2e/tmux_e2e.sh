#!/usr/bin/env bash
# End-to-end runs of the real program in a tmux pane: keys go in with
# send-keys, the screen comes back with capture-pane. Every step waits for
# what it expects with a deadline instead of sleeping a fixed time.
#
#   tmux_e2e.sh <tamsel binary> <case>
#
# Exit status 0 passed, 1 failed, 77 skipped (tmux is not installed).
set -u

BIN=$(realpath "${1:?binary}")
CASE=${2:?case}
source "$(dirname "${BASH_SOURCE[0]}")/lib_tmux.sh"

command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"

screen_with_colours() { tm capture-pane -p -e -t e 2>/dev/null; }

# Starts the program in a detached session of the given size. The wrapper
# notes the terminal modes before and after and the exit status.
start() {
  local columns=$1 rows=$2
  shift 2
  local command
  command="cd '$WORK' && stty -g >modes.before && env TAMSEL_DRIVE_A='$WORK/no-disk.img' $*"
  command+=" sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'"
  command+=" 2>stderr; echo \$? >status.tmp; stty -g >modes.after; mv status.tmp status; exec sleep 600"
  open_pane "$columns" "$rows" "$command"
}

# Row (1-based) of the first line holding the text, and the column where the
# text starts there.
locate() {
  local text=$1 row=0 line prefix
  while IFS= read -r line; do
    row=$((row + 1))
    if [[ $line == *"$text"* ]]; then
      prefix=${line%%"$text"*}
      echo "$row $((${#prefix} + 1))"
      return 0
    fi
  done < <(screen)
  return 1
}

SOURCE_PROMPT="Insert SOURCE diskette in drive A"
EXIT_QUESTION="Are you sure you want to exit now?"
HELP_END="Press the any key to exit help"
MOVE_PROMPT="Move window using arrow keys"

case_start_screen() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local first
  first=$(screen | sed -n 1p)
  [[ $first == *"Copies requested: 1"* ]] || fail "title row is \"$first\""
  # The background is framed with box-drawing characters.
  screen | sed -n '2,24p' | grep -q '[─│┌┐└┘═║╔╗╚╝╒╕╘╛╓╖╙╜]' || fail "no frame on the background"
  # The prompt's two buttons are centred on the screen.
  local ok quit
  ok=$(locate "Ok") || fail "no Ok button"
  quit=$(locate "Quit") || fail "no Quit button"
  local okRow=${ok% *} okColumn=${ok#* } quitRow=${quit% *} quitColumn=${quit#* }
  [[ $okRow == "$quitRow" ]] || fail "Ok and Quit are on rows $okRow and $quitRow"
  local middle=$(((okColumn + quitColumn + 3) / 2))
  ((middle >= 38 && middle <= 43)) || fail "buttons are centred on column $middle"
  local prompt
  prompt=$(locate "$SOURCE_PROMPT") || fail "no prompt"
  local promptMiddle=$((${prompt#* } + ${#SOURCE_PROMPT} / 2))
  ((promptMiddle >= 30 && promptMiddle <= 50)) || fail "prompt is not centred (middle $promptMiddle)"
  # Colours reach the terminal; the program runs on the alternate screen
  # with mouse reporting in the SGR form.
  screen_with_colours | sed -n 1p | grep -qE $'\e\\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;[0-9]*)*m' ||
    fail "title row has no colours"
  local flags
  flags=$(pane_flags '#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag}')
  [[ $flags == "1 1 1" ]] || fail "alternate screen and mouse flags are $flags"
}

case_help() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e F1
  wait_for "$HELP_END"
  wait_for "Tamsel will copy the following disk sizes"
  tm send-keys -t e x
  wait_gone "$HELP_END"
  wait_for "$SOURCE_PROMPT"
  wait_for "Copies requested: 1"
}

case_exit_question() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e Escape
  wait_for "$EXIT_QUESTION"
  tm send-keys -t e M-n  # the No button's hot key
  wait_gone "$EXIT_QUESTION"
  wait_for "$SOURCE_PROMPT"
  tm send-keys -t e Escape
  wait_for "$EXIT_QUESTION"
  tm send-keys -t e M-y  # the Yes button's hot key
  expect_exit 0
  expect_terminal_restored
}

case_exit_keys() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  local key
  for key in M-x C-c; do
    tm send-keys -t e "$key"
    wait_for "$EXIT_QUESTION"
    tm send-keys -t e Escape  # answers No
    wait_gone "$EXIT_QUESTION"
    wait_for "$SOURCE_PROMPT"
  done
  # Yes is the preset answer.
  tm send-keys -t e C-c
  wait_for "$EXIT_QUESTION"
  tm send-keys -t e Enter
  expect_exit 0
  expect_terminal_restored
}

# Clicks Quit on the source prompt of the program started, with the keys
# given typed between the press and the release, and expects the end that
# Quit brings. A key there must not keep the wait for the release from
# reading the terminal, or the program spins and answers nothing.
click_quit() {
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local quit cell
  quit=$(locate "Quit") || fail "no Quit button"
  cell="$((${quit#* } + 1));${quit% *}"
  tm send-keys -t e -l $'\e[<0;'"$cell"'M'
  (($# == 0)) || tm send-keys -t e "$@"
  tm send-keys -t e -l $'\e[<0;'"$cell"'m'
  expect_exit 0
  expect_terminal_restored
}

case_mouse_quit() {
  start 80 25
  click_quit
}
case_click_key_release() {
  start 80 25
  click_quit Tab
}

# The 80 x 25 screen is shown with its top-left corner at the terminal row
# and column after the ones given, and nothing outside it.
centred_at() {
  local top=$1 left=$2 row=0 line
  while IFS= read -r line; do
    row=$((row + 1))
    if ((row <= top || row > top + 25)); then
      [[ $line =~ ^\ *$ ]] || return 1
      continue
    fi
    [[ ${line:0:left} =~ ^\ *$ ]] && ((${#line} <= left + 80)) || return 1
    ((row != top + 1)) || [[ $line == *"Copies requested: 1"* ]] || return 1
  done < <(screen)
  ((row >= top + 25))
}

# A larger terminal shows the screen in its middle, again after a resize,
# and the mouse's cells follow it.
case_centred() {
  start 100 31
  wait_for "$SOURCE_PROMPT"
  wait_until "the screen in the middle of 100 x 31" centred_at 3 10
  tm resize-window -t e -x 120 -y 36
  wait_until "the screen in the middle of 120 x 36" centred_at 5 20
  click_quit
}

# The source prompt as an 80 x 25 terminal shows it, once two looks a
# moment apart agree (drawn whole), in EXPECTED; the program has ended.
source_prompt_on_80_by_25() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local now
  EXPECTED=""
  now=$(screen)
  until [[ $now == "$EXPECTED" ]]; do
    EXPECTED=$now
    sleep 0.2
    now=$(screen)
  done
  keys q
  expect_exit 0
  rm -f "$WORK/status"
}

# The screen shows the first rows of EXPECTED, as many as it has.
shows_expected() { [[ $(screen) == "$(head -n "$(screen | wc -l)" <<<"$EXPECTED")" ]]; }

# COLUMNS and LINES in the environment do not stand for the terminal's own
# size, nor does the size in the terminal's description: a 100 x 31
# terminal shows the screen in its middle, and the mouse's cells are where
# the buttons show.
#   size_from_environment <COLUMNS> <LINES>
size_from_environment() {
  start 100 31 COLUMNS="$1" LINES="$2"
  wait_for "$SOURCE_PROMPT"
  wait_until "the screen in the middle of 100 x 31" centred_at 3 10
  click_quit
}
case_environment_larger() { size_from_environment 200 60; }
case_environment_smaller() { size_from_environment 40 10; }

# A terminal of 24 rows, the default of most terminal emulators, shows the
# screen's rows 1 to 24 (row 25 is the status row): the source prompt's box
# and its buttons whole, and the buttons answer the mouse.
case_24_rows() {
  source_prompt_on_80_by_25
  start 80 24
  wait_for "$SOURCE_PROMPT"
  wait_until "rows 1 to 24 of the screen" shows_expected
  click_quit
}

# The help fills the whole screen: rows 2 to 25 are shown, with the help's
# bottom frame on the terminal's last row; rows 1 to 24 come back with the
# prompt.
case_24_rows_help() {
  source_prompt_on_80_by_25
  start 80 24
  wait_for "$SOURCE_PROMPT"
  keys F1
  wait_for "$HELP_END"
  local at
  at=$(locate "$HELP_END")
  [[ ${at% *} == 23 ]] || fail "the help's row 24 is on terminal row ${at% *}, not 23"
  [[ $(screen | sed -n 24p) =~ └─{70,}┘ ]] || fail "the help's bottom frame is not on the last row"
  keys x
  wait_until "rows 1 to 24 of the screen after the help" shows_expected
  keys q
  expect_exit 0
}

# The screen row of the bottom frame of the box that holds the text.
box_bottom_below() {
  local text=$1 row=0 found=0 line
  while IFS= read -r line; do
    row=$((row + 1))
    if ((found)) && [[ $line == *"└"*"┘"*"│"* ]]; then
      echo "$row"
      return 0
    fi
    [[ $line != *"$text"* ]] || found=1
  done < <(screen)
  return 1
}

# A box moved down onto row 25 brings rows 2 to 25 into sight, and the mouse
# follows: a click on a terminal row reaches the screen row below it.
case_24_rows_box_at_bottom() {
  start 80 24
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local bottom quit downs key
  bottom=$(box_bottom_below "$SOURCE_PROMPT") || fail "no bottom frame under the prompt"
  quit=$(locate "Quit") || fail "no Quit button"
  downs=$((25 - bottom))
  ((downs > 0)) || fail "the box already ends on row $bottom"
  keys C-F5
  wait_for "$MOVE_PROMPT"
  for ((key = 0; key < downs; key++)); do keys Down; done
  # The box's last row is the terminal's last: the screen's first row,
  # the title, has gone out of sight.
  wait_gone "Copies requested: 1"
  keys Enter
  wait_gone "$MOVE_PROMPT"
  local now
  now=$(locate "Quit") || fail "no Quit button after the move"
  [[ ${now% *} == $((${quit% *} + downs - 1)) ]] ||
    fail "Quit on terminal row ${now% *}, expected $((${quit% *} + downs - 1))"
  click_quit
}

case_move_box() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local prompt quit
  prompt=$(locate "$SOURCE_PROMPT") || fail "no prompt"
  quit=$(locate "Quit") || fail "no Quit button"
  tm send-keys -t e C-F5
  wait_for "$MOVE_PROMPT"
  tm send-keys -t e Left Left Left Left Left Down Down
  # The moves show while the move prompt, which covers the text, stays up:
  # the buttons have gone 5 columns left and 2 rows down.
  local expected="$((${quit% *} + 2)) $((${quit#* } - 5))" now until
  until=$(deadline)
  while :; do
    now=$(locate "Quit") || now=""
    [[ $now == "$expected" ]] && break
    ((SECONDS < until)) || fail "Quit at \"$now\", expected \"$expected\" (it was at \"$quit\")"
    sleep 0.05
  done
  tm send-keys -t e Enter
  wait_gone "$MOVE_PROMPT"
  now=$(locate "$SOURCE_PROMPT") || fail "prompt gone after the move"
  [[ $now == "$((${prompt% *} + 2)) $((${prompt#* } - 5))" ]] ||
    fail "prompt at \"$now\" after the move, it was at \"$prompt\""
  # The box still answers its buttons.
  tm send-keys -t e q
  expect_exit 0
}

case_no_color() {
  start 80 25 NO_COLOR=1
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  if screen_with_colours | grep -qE $'\e\\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;[0-9]*)*m'; then
    fail "colours shown although NO_COLOR is set"
  fi
  # The monochrome scheme shows through video attributes instead.
  screen_with_colours | grep -qE $'\e\\[([0-9]*;)*(1|4|7)(;[0-9]*)*m' ||
    fail "no bold, underline or reverse video on the monochrome screen"
  tm send-keys -t e q
  expect_exit 0
  expect_terminal_restored
}

case_resize() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  local before
  before=$(screen)
  tm resize-window -t e -x 60 -y 20
  # What fits stays shown while the terminal is too small.
  local until
  until=$(deadline)
  while [[ $(screen | wc -l) -ne 20 ]]; do
    ((SECONDS < until)) || fail "the pane did not shrink"
    sleep 0.05
  done
  wait_for "Copies requested: 1"
  tm resize-window -t e -x 80 -y 25
  until=$(deadline)
  while [[ $(screen) != "$before" ]]; do
    ((SECONDS < until)) || fail "the screen was not drawn again in full after the resize"
    sleep 0.05
  done
  tm send-keys -t e q
  expect_exit 0
}

case_terminate() {
  start 80 25
  wait_for "$SOURCE_PROMPT"
  kill -TERM "$(cat "$WORK/pid")"
  expect_exit 143
  expect_terminal_restored
}

# Runs the program as a job-control shell runs a foreground job: in a
# process group of its own that holds the terminal. Only then does a stop
# signal stop it; a bare pane's process group has no parent outside it in
# its session, and the system drops stop signals sent to such a group.
start_as_job() {
  command -v perl >/dev/null 2>&1 || skip "perl is not installed"
  cat >"$WORK/foreground" <<'PERL'
use POSIX;
setpgid(0, 0) or die "setpgid: $!";
$SIG{TTOU} = 'IGNORE';
tcsetpgrp(0, getpgrp()) or die "tcsetpgrp: $!";
$SIG{TTOU} = 'DEFAULT';
exec @ARGV or die "exec: $!";
PERL
  start 80 25 perl "$WORK/foreground"
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  PID=$(cat "$WORK/pid")
  TTY=$(pane_flags '#{pane_tty}')
  stty -F "$TTY" -g >"$WORK/modes.program"
}

# The program's process is stopped.
stopped() { [[ $(sed 's/^.*) //' "/proc/$PID/stat" 2>/dev/null | cut -c1) == T ]]; }
# The terminal's modes are those noted in the file.
modes_are() { [[ $(stty -F "$TTY" -g) == "$(cat "$1")" ]]; }
# The pane's flags read as given.
flags_are() { [[ $(pane_flags "$1") == "$2" ]]; }

# After a continue: the program's terminal modes, the alternate screen and
# the mouse are back, the screen is drawn whole, and a key answers the prompt.
expect_taken_again() {
  wait_until "the program's terminal modes coming back" modes_are "$WORK/modes.program"
  wait_until "the alternate screen and the mouse coming back" \
    flags_are '#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag}' "1 1 1"
  wait_for "$SOURCE_PROMPT"
  wait_for "Copies requested: 1"
  tm send-keys -t e q
  expect_exit 0
  expect_terminal_restored
}

# SIGSTOP cannot be caught: the shell takes the terminal back for itself
# while the job is stopped, and the continued program must take it again.
case_stop_continue() {
  start_as_job
  kill -STOP "$PID"
  wait_until "the stop" stopped
  stty -F "$TTY" "$(cat "$WORK/modes.before")"  # as the shell does
  kill -CONT "$PID"
  expect_taken_again
}

# SIGTSTP (Ctrl-Z): the program leaves the full screen before it stops, so
# that the shell gets its terminal as it was.
case_suspend_continue() {
  start_as_job
  kill -TSTP "$PID"
  wait_until "the stop" stopped
  local flags
  flags=$(pane_flags '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}')
  [[ $flags == "0 1 0 0 0" ]] || fail "while stopped: alternate, cursor, mouse flags are $flags"
  modes_are "$WORK/modes.before" || fail "while stopped: terminal modes not restored"
  kill -CONT "$PID"
  expect_taken_again
}

# The descriptions of the DEC terminals ask for padding after their
# capabilities ("$<5>" after a cursor move): the program's screen shows
# whole, with no padding mark sent as text, and a key still answers it.
#   padded_terminal <terminal type>
padded_terminal() {
  start 80 25 TERM="$1"
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  wait_for "Copies requested: 1"
  ! screen | grep -qF '$<' || fail "padding marks shown as text on $1"
  tm send-keys -t e q
  expect_exit 0
}
case_vt100() { padded_terminal vt100; }
case_vt102() { padded_terminal vt102; }

# A terminal the program cannot use is refused before anything is drawn:
# a one-line message on standard error that holds the text given, exit
# status 1, the terminal as it was.
#   refused <columns> <rows> <text of the message> [VARIABLE=value]...
refused() {
  local columns=$1 rows=$2 text=$3
  shift 3
  start "$columns" "$rows" "$@"
  expect_exit 1
  grep -qF -- "$text" "$WORK/stderr" || fail "the message does not say \"$text\": $(cat "$WORK/stderr")"
  # Nothing else: under LeakSanitizer, no report of memory left behind.
  (($(wc -l <"$WORK/stderr") == 1)) || fail "more than the message on standard error: $(cat "$WORK/stderr")"
  local flags
  flags=$(pane_flags '#{alternate_on}')
  [[ $flags == 0 ]] || fail "the alternate screen was used"
  ! screen | grep -qF "Copies requested" || fail "something was drawn"
  cmp -s "$WORK/modes.before" "$WORK/modes.after" || fail "terminal modes changed"
}

# Below 80 x 24 the screen does not fit.
too_small() { refused "$1" "$2" "the terminal is $1 x $2; it needs at least 80 columns and 24 rows."; }
case_too_small() { too_small 70 20; }
case_too_narrow() { too_small 79 24; }
case_too_short() { too_small 80 23; }
# A terminal without cursor addressing would show the screen as one line.
case_dumb_terminal() { refused 80 25 '"dumb" cannot place the cursor' TERM=dumb; }
case_unknown_terminal() { refused 80 25 '"tamsel-no-such-terminal" is not known' TERM=tamsel-no-such-terminal; }

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
