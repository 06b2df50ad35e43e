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

[[ $CASE == no_terminal ]] || command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"

screen_with_colours() { tm capture-pane -p -e -t e 2>/dev/null; }

# Starts the program in a detached session of the given size. The wrapper
# notes the terminal modes before and after and the exit status.
start() {
  local columns=$1 rows=$2
  shift 2
  rm -f "$WORK/status" "$WORK/pid" "$WORK/stderr"
  local command
  # No core files from the signals that would dump one.
  command="cd '$WORK' && ulimit -c 0 && stty -g >modes.before && env TAMSEL_DRIVE_A='$WORK/no-disk.img' $*"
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
  # The pane keeps what it showed when it shrinks: only a screen drawn anew
  # over the scribble shows that the program drew what fits.
  scribble "SCRIBBLED BEFORE THE RESIZE"
  tm resize-window -t e -x 60 -y 20
  # What fits stays shown while the terminal is too small.
  local until
  until=$(deadline)
  while [[ $(screen | wc -l) -ne 20 ]]; do
    ((SECONDS < until)) || fail "the pane did not shrink"
    sleep 0.05
  done
  wait_gone "SCRIBBLED BEFORE THE RESIZE"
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

# Every signal whose default would end the process gives the terminal back
# (main screen, cursor, mouse reporting off, the terminal's modes) and ends
# the run with 128 + its number. Those from outside end it through the
# shutdown steps, whose summary shows; a fault, and SIGQUIT, at once. SIGPIPE
# and SIGXFSZ are ignored: a write that meets them fails instead, and the
# program goes on.
case_fatal_signals() {
  local row name how status
  while read -r name how; do
    echo "row: SIG$name"
    start 80 25
    wait_for "$SOURCE_PROMPT"
    wait_for "Quit"
    kill -s "$name" "$(cat "$WORK/pid")" || fail "SIG$name could not be sent"
    if [[ $how == ignored ]]; then
      tm send-keys -t e q
      status=0
    else
      status=$((128 + $(kill -l "$name")))
    fi
    expect_exit "$status"
    expect_terminal_restored
    if [[ $how == shutdown ]]; then
      screen | grep -qF "tamsel: 0 copies written" || fail "SIG$name: no summary after the shutdown steps"
    fi
  done <<ROWS
HUP shutdown
INT shutdown
TERM shutdown
USR1 shutdown
USR2 shutdown
ALRM shutdown
VTALRM shutdown
PROF shutdown
XCPU shutdown
IO shutdown
PWR shutdown
STKFLT shutdown
RTMIN shutdown
RTMAX shutdown
QUIT fault
ILL fault
TRAP fault
ABRT fault
BUS fault
FPE fault
SEGV fault
SYS fault
PIPE ignored
XFSZ ignored
ROWS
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

# Continues the stopped program after writing over its terminal, as a shell
# does while the program is stopped ("[1]+ Stopped ...").
continue_program() {
  scribble "SCRIBBLED WHILE STOPPED"
  kill -CONT "$PID"
}

# After a continue: the program's terminal modes, the alternate screen and
# the mouse are back, the screen is drawn whole (over what was written while
# it was stopped), and a key answers the prompt.
expect_taken_again() {
  wait_until "the program's terminal modes coming back" modes_are "$WORK/modes.program"
  wait_until "the alternate screen and the mouse coming back" \
    flags_are '#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag}' "1 1 1"
  wait_gone "SCRIBBLED WHILE STOPPED"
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
  continue_program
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
  continue_program
  expect_taken_again
}

# The program typed at an interactive shell, stopped, continued with fg and
# quit. The terminal is then as the shell alone would have left it: the
# lines from before the program, the shell's word on the stop and on fg, the
# summary and the next prompt one below the other, nothing written over,
# the cursor on that prompt, the main screen, the shell's modes.
#   stopped_at_shell ctrl_z|tstp|stop
# ctrl_z: the terminal's stop key; tstp: SIGTSTP from outside; stop: SIGSTOP,
# which cannot be caught, so the shell writes its word on the program's
# screen, which goes when the program ends.
# shellcheck disable=SC2016 # the lines typed at the shell and shown by it, as written
stopped_at_shell() {
  local how=$1 tty before during after expected
  open_pane 80 40 "env HISTFILE= PS1='$ ' bash --norc --noprofile -i"
  tty=$(pane_flags '#{pane_tty}')
  typed "B=$(printf '%q' "$BIN"); cd $(printf '%q' "$WORK"); export TAMSEL_DRIVE_A=no-disk.img"
  typed 'for i in 1 2 3 4 5; do echo "before $i"; done'
  wait_for "before 5"
  wait_until "the prompt after the lines" at_prompt
  before=$(above_cursor)
  stty -F "$tty" -g >"$WORK/modes.before"
  typed '"$B" A: 1 SOUNDON=NO'
  wait_for "$SOURCE_PROMPT"
  wait_for "Quit"
  case $how in
    ctrl_z) tm send-keys -t e C-z ;;
    *) kill -s "${how^^}" "$(pgrep -P "$(pane_flags '#{pane_pid}')")" || fail "no program to stop" ;;
  esac
  wait_for "Stopped"
  # A line typed before the shell reads again would be echoed twice.
  if [[ $how == stop ]]; then
    wait_until "the prompt after the stop" prompt_shown
  else
    wait_until "the prompt after the stop" at_prompt
    during=$(above_cursor)
  fi
  typed fg
  wait_gone "Stopped"
  wait_for "$SOURCE_PROMPT"
  wait_for "Copies requested: 1"
  tm send-keys -t e q
  wait_for "tamsel: 0 copies written"
  wait_until "the prompt after the program" at_prompt
  typed 'echo "status=$?"'
  wait_for "status=0"
  wait_until "the prompt after the status" at_prompt
  after=$(above_cursor)
  if [[ $how == stop ]]; then
    expected=$before$'\n''$ "$B" A: 1 SOUNDON=NO'
  else
    [[ $during == "$before"$'\n''$ "$B" A: 1 SOUNDON=NO'$'\n'* ]] ||
      fail "while stopped the lines from before are not as they were:"$'\n'"$during"
    expected=$during$'\n''$ fg'$'\n''"$B" A: 1 SOUNDON=NO'
  fi
  expected+=$'\n''tamsel: 0 copies written, 0 verified, 0 incomplete.'
  expected+=$'\n''$ echo "status=$?"'$'\n''status=0'
  [[ $after == "$expected" ]] ||
    fail "the shell's lines are not as they should be; expected:"$'\n'"$expected"
  local flags
  flags=$(pane_flags '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}')
  [[ $flags == "0 1 0 0 0" ]] || fail "terminal not restored: alternate, cursor, mouse flags are $flags"
  [[ $(stty -F "$tty" -g) == "$(cat "$WORK/modes.before")" ]] || fail "terminal modes not restored"
}
# A line typed at the shell, and Enter.
typed() {
  tm send-keys -t e -l "$1"
  tm send-keys -t e Enter
}
# The cursor stands after the shell's prompt "$ " alone on its row, or
# (prompt_shown) at the start of a row that other text follows.
at_prompt() { [[ $(pane_flags '#{cursor_x}') == 2 && $(cursor_line) == '$' ]]; }
prompt_shown() { [[ $(pane_flags '#{cursor_x}') == 2 && $(cursor_line) == '$ '* ]]; }
cursor_line() { screen | sed -n "$(($(pane_flags '#{cursor_y}') + 1))p"; }
# The screen's rows above the cursor's.
above_cursor() { screen | head -n "$(pane_flags '#{cursor_y}')"; }

case_ctrl_z_at_shell() { stopped_at_shell ctrl_z; }
case_sigtstp_at_shell() { stopped_at_shell tstp; }
case_sigstop_at_shell() { stopped_at_shell stop; }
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

# Without a controlling terminal (a new session, as a service or a cron job
# starts it) there is nothing to draw on, whatever standard input and output
# are: a message on standard error, nothing on standard output, status 1.
case_no_terminal() {
  command -v setsid >/dev/null 2>&1 || skip "setsid is not installed"
  local status
  status=$(cd "$WORK" && TAMSEL_DRIVE_A="$WORK/no-disk.img" setsid -w "$BIN" A: 1 \
    </dev/null >"$WORK/stdout" 2>"$WORK/stderr"; echo $?)
  [[ $status == 1 ]] || fail "exit status $status, expected 1"
  grep -qF "no terminal to show the screen on (/dev/tty:" "$WORK/stderr" ||
    fail "the message does not say there is no terminal: $(cat "$WORK/stderr")"
  (($(wc -l <"$WORK/stderr") == 1)) || fail "more than the message on standard error: $(cat "$WORK/stderr")"
  [[ ! -s $WORK/stdout ]] || fail "something was written to standard output: $(cat "$WORK/stdout")"
}

if ! declare -F "case_$CASE" >/dev/null; then
  echo "unknown case $CASE"
  exit 2
fi
"case_$CASE"
echo "PASS ($CASE)"
