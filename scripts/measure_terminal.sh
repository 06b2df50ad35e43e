#!/usr/bin/env bash
# Measures the terminal side of the program in a tmux pane (not a test):
#  - the processor time it uses over 10 seconds waiting at the source prompt;
#  - the bytes it writes to the terminal for its first full screen;
#  - the bytes it writes while reading a 1.44M diskette image (24 chunks, one
#    progress-bar step each), and so per step.
#
#   scripts/measure_terminal.sh [tamsel binary]   (default: build/tamsel)
set -euo pipefail

BIN=$(realpath "${1:-build/tamsel}")
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
export LC_ALL=C.UTF-8

WORK=$(mktemp -d)
SOCKET="tamsel-measure-$$"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT

# A formatted 1.44M image: 2880 sectors, boot sector with its BPB.
IMAGE=$WORK/source.img
if command -v mkfs.fat >/dev/null; then
  mkfs.fat -C "$IMAGE" 1440 >/dev/null
else
  echo "mkfs.fat (dosfstools) is needed for the image" >&2
  exit 1
fi

wait_for() {
  local until=$((SECONDS + 30))
  while ! tm capture-pane -p -t m | grep -qF -- "$1"; do
    ((SECONDS < until)) || { echo "\"$1\" did not appear" >&2; tm capture-pane -p -t m >&2; exit 1; }
    sleep 0.05
  done
}
bytes() { stat -c %s "$WORK/output"; }

: >"$WORK/output"
tm new-session -d -s m -x 80 -y 25 \
  "cd '$WORK' && sleep 1 && TAMSEL_DRIVE_A='$IMAGE' exec '$BIN' A: 1 SOUNDON=NO"
tm pipe-pane -t m -o "cat >>'$WORK/output'"
wait_for "Insert SOURCE diskette in drive A"
sleep 1
first_screen=$(bytes)

pid=$(tm display-message -p -t m '#{pane_pid}')
ticks_per_second=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 10
after=$(cpu)
idle_percent=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" 'BEGIN {printf "%.2f", t / hz / 10 * 100}')

start=$(bytes)
tm send-keys -t m Enter
wait_for "TARGET"
sleep 0.5
reading=$(($(bytes) - start))

echo "Idle at the source prompt: ${idle_percent}% of one core over 10 s"
echo "First full screen: ${first_screen} bytes"
echo "Reading 24 chunks (copy box, 24 progress-bar steps, next prompt): ${reading} bytes," \
  "about $((reading / 24)) bytes a step"
