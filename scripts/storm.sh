#!/usr/bin/env bash
# A random storm of keys, mouse reports and resizes against the real program
# in a tmux pane (not part of the tests: it runs for minutes). Build with the
# sanitizers first; the program runs on a stack of diskette images, is
# started again whenever the storm makes it quit, and at the end the script
# reports every sanitizer report, every run that did not end as it should,
# and the processor time of the last run while it waits.
#
#   scripts/storm.sh [tamsel binary] [seconds]   (default: build-sanitize/tamsel, 600)
set -euo pipefail

BIN=$(realpath "${1:-build-sanitize/tamsel}")
SECONDS_TO_RUN=${2:-600}
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v mkfs.fat >/dev/null || { echo "mkfs.fat (dosfstools) is needed" >&2; exit 1; }
export LC_ALL=C.UTF-8

WORK=$(mktemp -d)
# Each run gets a tmux server of its own, so that a new one never meets the
# previous one shutting down.
SOCKET="tamsel-storm-$$-0"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT

mkfs.fat -C "$WORK/master.img" 1440 >/dev/null
head -c $((1440 * 1024 - 512)) /dev/urandom | dd of="$WORK/master.img" bs=512 seek=1 conv=notrunc status=none
mkfs.fat -C "$WORK/blank.img" 1440 >/dev/null
stack="$WORK/master.img"
for i in $(seq 1 40); do
  cp "$WORK/blank.img" "$WORK/t$i.img"
  stack+=":$WORK/t$i.img"
done

runs=0
start_program() {
  runs=$((runs + 1))
  rm -f "$WORK/status"
  tm kill-server >/dev/null 2>&1 || true
  SOCKET="tamsel-storm-$$-$runs"
  tm new-session -d -s s -x 80 -y 25 \
    "cd '$WORK' && ASAN_OPTIONS=detect_leaks=1:log_path='$WORK/asan' UBSAN_OPTIONS=print_stacktrace=1:log_path='$WORK/ubsan' TAMSEL_DRIVE_A='$stack' '$BIN' A: 3 SOUNDON=NO VERIFY=YES 2>>'$WORK/stderr'; echo \$? >'$WORK/status.tmp'; mv '$WORK/status.tmp' '$WORK/status'; exec sleep 100000"
}

keys=(Enter Tab BTab Escape Up Down Left Right F1 C-c M-x C-F5 Space o q a r i y n c A B C M-y M-n M-o 1 2 3 x)
mouse() {  # press or release of a button at a random cell, in the SGR form
  local b=$((RANDOM % 3)) x=$((RANDOM % 82 + 1)) y=$((RANDOM % 27 + 1)) end=M
  ((RANDOM % 2)) && end=m
  tm send-keys -t s -l $'\e'"[<$b;$x;${y}$end" 2>/dev/null || true
}

bad_exits=0
start_program
until=$((SECONDS + SECONDS_TO_RUN))
actions=0
while ((SECONDS < until)); do
  if [[ -f $WORK/status ]]; then
    status=$(cat "$WORK/status")
    [[ $status == 0 ]] || { echo "run $runs ended with status $status"; bad_exits=$((bad_exits + 1)); }
    for i in $(seq 1 40); do cp "$WORK/blank.img" "$WORK/t$i.img"; done
    start_program
    sleep 0.3
  fi
  case $((RANDOM % 10)) in
    0 | 1 | 2) mouse ;;
    3) tm resize-window -t s -x $((80 + RANDOM % 40)) -y $((25 + RANDOM % 15)) 2>/dev/null || true ;;
    *) tm send-keys -t s "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null || true ;;
  esac
  actions=$((actions + 1))
  ((RANDOM % 4)) || sleep 0.0$((RANDOM % 10))
done

# The last run must wait idle: no loop may spin after the storm. A run that
# the storm had just ended is started again for this.
sleep 2
if [[ -f $WORK/status ]]; then
  status=$(cat "$WORK/status")
  [[ $status == 0 ]] || { echo "run $runs ended with status $status"; bad_exits=$((bad_exits + 1)); }
  start_program
  sleep 2
fi
pane=$(tm display-message -p -t s '#{pane_pid}' 2>/dev/null || true)
pid=""
[[ -z $pane ]] || pid=$(pgrep -P "$pane" -x "$(basename "$BIN")" | head -n 1 || true)
idle="(the last run had ended)"
if [[ -n $pid ]]; then
  hz=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 5
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  idle=$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.2f%% of one core over 5 s", t / hz / 5 * 100}')
  kill -TERM "$pid"
  for _ in $(seq 1 100); do [[ -f $WORK/status ]] && break; sleep 0.1; done
  [[ $(cat "$WORK/status" 2>/dev/null) == 143 ]] || { echo "the last run did not end with 143 on SIGTERM"; bad_exits=$((bad_exits + 1)); }
fi
reports=$(cat "$WORK"/asan* "$WORK"/ubsan* 2>/dev/null | grep -c "ERROR\|runtime error" || true)
echo "storm: $actions actions in ${SECONDS_TO_RUN}s, $runs runs, $bad_exits bad exits, $reports sanitizer reports"
echo "storm: last run waiting: $idle"
if ((reports > 0)); then cat "$WORK"/asan* "$WORK"/ubsan* 2>/dev/null | head -60; fi
if [[ -s $WORK/stderr ]]; then echo "--- standard error ---"; head -40 "$WORK/stderr"; fi
((reports == 0 && bad_exits == 0))
