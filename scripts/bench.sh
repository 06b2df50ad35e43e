#!/usr/bin/env bash
# Performance figures of the real program (not a test: nothing here passes or
# fails; each figure is printed with its goal).
#  - Duplication: a 2.88M master onto 10 image targets, the whole program
#    from start to exit, against two loops of dd bs=61440 doing the same reads
#    and writes on the same files: one with oflag=dsync (a flush per chunk)
#    and one with conv=fdatasync (one flush per target, the floor for
#    durable writes). The three run in turn, program then each loop, in at
#    least 11 rounds (BENCH_ROUNDS), on the build folder's file system and on
#    a tmpfs; medians with minimum and maximum, and the median of the ratios
#    within each round.
#  - Processor time while waiting 10 s at the source prompt and 10 s in the
#    choice menu while its spinner turns; the time from a key in the choice
#    menu to the screen that answers it.
#  - Bytes sent to the terminal for the first screen and for a whole 1.44M
#    duplication; bytes and write calls for one progress-bar step (the extra
#    of a 2.88M duplication over a 1.44M one, divided by its 48 extra steps),
#    under strace with every drive transfer slowed to 40 ms so that every
#    step is shown, as on a real diskette.
#  - Peak resident memory of a whole duplication.
#  - Gang writing: the round time of a gang of four image targets against a
#    gang of one, each target's chunk writes held by strace (GANG_HOLD_MS,
#    default 150 ms each, so a 1.44M copy takes about 3.6 s, as if every
#    drive were a slow diskette), in alternating pairs over BENCH_ROUNDS
#    rounds; with BENCH_MACHINE=1 also on the emulated PC of the machine
#    tests, four USB disks held to a diskette's speed (BENCH_MACHINE_ROUNDS
#    pairs, default 5, about a minute each).
#  - The Google Benchmark figures of the screen operations.
#
# The program runs on an 80 x 25 pseudo-terminal opened by
# scripts/bench_driver.py, which answers each prompt the moment it is drawn,
# so the timing holds the program's own work and not a tester's reaction.
# The dd loops are started by the same driver.
#
#   scripts/bench.sh [build directory]   (default: build; tamsel and
#                                         bench/tamsel_bench are built there)
#   BENCH_ONLY=gang scripts/bench.sh      only the gang writing figures
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:-$ROOT/build}")
ROUNDS=${BENCH_ROUNDS:-11}
command -v python3 >/dev/null || { echo "python3 is needed for the terminal driver" >&2; exit 1; }
command -v mkfs.fat >/dev/null || { echo "mkfs.fat (dosfstools) is needed for the images" >&2; exit 1; }

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target tamsel >/dev/null
cmake --build "$BUILD" -j2 --target tamsel_bench >/dev/null 2>&1 || true
BIN=$BUILD/tamsel
DRIVER=$ROOT/scripts/bench_driver.py

# The work folders: one on the build folder's file system, one on a tmpfs.
WORK=$(mktemp -d "$BUILD/bench.XXXXXX")
SHM=$(mktemp -d /dev/shm/tamsel-bench.XXXXXX)
trap 'rm -rf "$WORK" "$SHM"' EXIT

program() {  # folder drive argv steps [strace log]
  local folder=$1
  shift
  python3 "$DRIVER" program "$BIN" "$folder" "$@"
}
field() { python3 -c "import json,sys; r=json.loads(sys.argv[1]); print(eval(sys.argv[2]))" "$1" "$2"; }

# A master with random bytes after its boot sector, and blank targets.
image() {
  rm -f "$1"
  mkfs.fat -C "$1" "$2" >/dev/null
  if [[ ${3:-} == master ]]; then
    head -c $(($2 * 1024 - 512)) /dev/urandom | dd of="$1" bs=512 seek=1 conv=notrunc status=none
  fi
}

SOURCE='SOURCE'
TARGET='formated'
MENU='Exit to Main Menu'

# One duplication of a master onto `copies` targets, every prompt answered
# at once, ending with Exit in the choice menu. One target's prompt looks like
# the one before but for the count above it ("Copies remaining N", none
# before the last), which tells the driver that the copy before has ended.
duplication_steps() {
  local copies=$1 left steps='[{"wait": "'$SOURCE'", "keys": "o", "mark": "start"}'
  for ((left = copies; left > 0; left--)); do
    if ((left > 1)); then
      steps+=', {"wait": "'$TARGET'", "with": "remaining '$left' ", "keys": "o"}'
    else
      steps+=', {"wait": "'$TARGET'", "without": "remaining", "keys": "o"}'
    fi
  done
  steps+=', {"wait": "'"$MENU"'", "mark": "end", "keys": "C"}]'
  echo "$steps"
}

# Median, minimum and maximum of numbers, one per line.
summary() {
  sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f to %.3f)", m, v[1], v[NR]}'
}

# ---- Gang writing: four targets written together against one ----
# The time of a round is taken from the Enter at the round prompt to the
# choice menu that follows it. A gang of one asks for its drive by letter,
# a gang of four by number.
gang_steps() {
  local prompt
  if (($1 == 1)); then prompt='in TARGET drive C'; else prompt="in the $1 TARGET drives"; fi
  echo '[{"wait": "'$SOURCE'", "keys": "o"},
         {"wait": "'"$prompt"'", "mark": "round", "keys": "\r"},
         {"wait": "'"$MENU"'", "mark": "end", "keys": "C"}]'
}
gang_round() {  # drives; prints the round's seconds
  local n=$1 i gang="" result
  for ((i = 1; i <= n; i++)); do
    cp "$SHM/gang-blank.img" "$SHM/g$i.img"
    gang+="${gang:+,}$SHM/g$i.img"
  done
  rm -f "$SHM/_Temp.%_%"
  result=$(TAMSEL_GANG=$gang program "$SHM" "$SHM/gang-master.img" \
    '["A:", "'$n'", "SOUNDON=NO", "OVERWRITE=YES"]' "$(gang_steps "$n")" --hold-writes $((HOLD_MS * 1000)))
  [[ $(field "$result" 'r["status"]') == 0 ]] || echo "warning: a gang of $n ended with status $(field "$result" 'r["status"]')" >&2
  for ((i = 1; i <= n; i++)); do
    cmp -s "$SHM/g$i.img" "$SHM/gang-master.img" || echo "warning: gang drive $i is not a copy of the master" >&2
  done
  field "$result" 'r["marks"]["end"]["time"] - r["marks"]["round"]["time"]'
}
gang_section() {
  echo
  local round four one
  HOLD_MS=${GANG_HOLD_MS:-150}
  if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
    image "$SHM/gang-master.img" 1440 master
    image "$SHM/gang-blank.img" 1440
    : >"$SHM/gang4.times"; : >"$SHM/gang1.times"; : >"$SHM/gang.ratio"
    for ((round = 0; round < ROUNDS; round++)); do
      # Which of the pair goes first alternates, so that a drift of the
      # machine's load falls on both alike.
      if ((round % 2 == 0)); then
        four=$(gang_round 4); one=$(gang_round 1)
      else
        one=$(gang_round 1); four=$(gang_round 4)
      fi
      echo "$four" >>"$SHM/gang4.times"
      echo "$one" >>"$SHM/gang1.times"
      awk -v a="$four" -v b="$one" 'BEGIN {print a / b}' >>"$SHM/gang.ratio"
    done
    echo "Gang writing, a 1.44M master onto image files on a tmpfs, every chunk write to a target"
    echo "held ${HOLD_MS} ms; seconds from the Enter at the round prompt to the choice menu,"
    echo "median (min to max) of $ROUNDS alternating pairs:"
    echo "  round of 4 copies, gang of four: $(summary <"$SHM/gang4.times")"
    echo "  round of 1 copy, gang of one:    $(summary <"$SHM/gang1.times")"
    echo "  four / one:                      $(summary <"$SHM/gang.ratio") (goal <= 1.15)"
    rm -f "$SHM"/g*.img "$SHM"/gang* "$SHM/_Temp.%_%"
  else
    echo "Gang writing: strace is missing or may not trace here"
  fi
  if [[ ${BENCH_MACHINE:-0} == 1 ]]; then
    # The machine tests' harness prints a line "gang-pair <four> <one>" for
    # each pair of rounds it timed on the emulated PC.
    MACHINE_OUT=$WORK/machine.out
    if TAMSEL_MACHINE_ROUNDS=${BENCH_MACHINE_ROUNDS:-5} "$ROOT/tests/machine/run.sh" "$BIN" \
        "$BUILD/tests/machine" gang_bench >"$MACHINE_OUT" 2>&1; then
      awk '$1 == "gang-pair" {print $2}' "$MACHINE_OUT" >"$WORK/m4.times"
      awk '$1 == "gang-pair" {print $3}' "$MACHINE_OUT" >"$WORK/m1.times"
      awk '$1 == "gang-pair" {print $2 / $3}' "$MACHINE_OUT" >"$WORK/m.ratio"
      echo "Gang writing on the emulated PC, a 1.44M master onto USB disks held to 62500 bytes/s,"
      echo "seconds from the Enter at the round prompt to the choice menu, median (min to max) of"
      echo "$(wc -l <"$WORK/m.ratio") alternating pairs:"
      echo "  round of 4 copies, gang of four: $(summary <"$WORK/m4.times")"
      echo "  round of 1 copy, gang of one:    $(summary <"$WORK/m1.times")"
      echo "  four / one:                      $(summary <"$WORK/m.ratio") (goal <= 1.15)"
    else
      echo "Gang writing on the emulated PC: the harness failed or was skipped:"
      tail -n 20 "$MACHINE_OUT"
    fi
  fi
}

echo "Tamsel performance figures ($(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $ROUNDS rounds)"
if [[ ${BENCH_ONLY:-} == gang ]]; then
  gang_section
  exit 0
fi
echo

# ---- Duplication: 2.88M onto 10 targets, whole program against dd ----
duplication() {
  local where=$1 name=$2 i round
  image "$where/master.img" 2880 master
  image "$where/blank.img" 2880
  local targets="" swap="$where/_Temp.%_%"
  for i in $(seq 1 10); do targets+=":$where/t$i.img"; done
  blanks() { for i in $(seq 1 10); do cp "$where/blank.img" "$where/t$i.img"; done; rm -f "$swap"; }
  local loop='dd if="'$where'/master.img" of="'$swap'" bs=61440 status=none; for i in $(seq 1 10); do dd if="'$swap'" of="'$where'/t$i.img" bs=61440 conv=notrunc status=none'
  : >"$where/program.times"; : >"$where/dsync.times"; : >"$where/fdatasync.times"
  : >"$where/ratio.fdatasync"; : >"$where/ratio.dsync"
  sync
  for ((round = 0; round < ROUNDS; round++)); do
    blanks
    local result p d f
    result=$(program "$where" "$where/master.img$targets" '["A:", "10", "SOUNDON=NO", "OVERWRITE=YES"]' \
      "$(duplication_steps 10)")
    for i in 1 10; do
      cmp -s "$where/t$i.img" "$where/master.img" || echo "warning: target $i is not a copy of the master"
    done
    p=$(field "$result" 'r["seconds"]')
    blanks
    d=$(python3 "$DRIVER" command "$loop oflag=dsync; done")
    blanks
    f=$(python3 "$DRIVER" command "$loop conv=fdatasync; done")
    echo "$p" >>"$where/program.times"
    echo "$d" >>"$where/dsync.times"
    echo "$f" >>"$where/fdatasync.times"
    awk -v p="$p" -v f="$f" 'BEGIN {print p / f}' >>"$where/ratio.fdatasync"
    awk -v p="$p" -v d="$d" 'BEGIN {print p / d}' >>"$where/ratio.dsync"
  done
  echo "Duplication 2.88M onto 10 targets on $name, seconds, median (min to max) of $ROUNDS rounds:"
  echo "  program, start to exit:       $(summary <"$where/program.times")"
  echo "  dd loop, oflag=dsync:         $(summary <"$where/dsync.times")"
  echo "  dd loop, conv=fdatasync:      $(summary <"$where/fdatasync.times")"
  echo "  program / fdatasync loop:     $(summary <"$where/ratio.fdatasync") (goal <= 1.10)"
  echo "  program / dsync loop:         $(summary <"$where/ratio.dsync")"
  PEAK=$(field "$result" 'r["marks"]["end"]["peak_kib"]')
  rm -f "$where"/t*.img "$where"/*.times "$where"/ratio.* "$swap"
}
duplication "$WORK" "the build folder's file system ($(stat -f -c %T "$WORK"))"
duplication "$SHM" "a tmpfs (/dev/shm)"
printf 'Peak resident memory of the 10-target run: %s KiB (goal < 8192)\n' "$PEAK"
echo

# ---- Processor time at a prompt and under the spinner; a key in the menu ----
image "$WORK/one.img" 1440 master
image "$WORK/blank.img" 1440
rm -f "$WORK/_Temp.%_%"
result=$(program "$WORK" "$WORK/one.img:$WORK/blank.img:$WORK/blank.img" '["A:", "1", "SOUNDON=NO", "OVERWRITE=YES"]' \
  '[{"wait": "'$SOURCE'", "cpu": 10, "name": "prompt", "keys": "o"},
    {"wait": "'$TARGET'", "keys": "o"},
    {"wait": "'"$MENU"'", "cpu": 10, "name": "spinner", "keys": "A"},
    {"wait": "'$TARGET'", "answered": "key_ms", "keys": "q"}]')
printf 'Waiting 10 s at the source prompt: %.2f%% of one core (goal < 1%%)\n' \
  "$(field "$result" 'r["marks"]["prompt"]')"
printf 'Waiting 10 s in the choice menu, spinner turning: %.2f%% of one core (goal < 1%%)\n' \
  "$(field "$result" 'r["marks"]["spinner"]')"
printf 'A key in the choice menu to the prompt it brings: %.1f ms (goal < 30)\n' \
  "$(field "$result" 'r["marks"]["key_ms"]')"

# ---- Bytes and write calls to the terminal ----
first=$(program "$WORK" "$WORK/one.img" '["A:", "1", "SOUNDON=NO"]' \
  '[{"wait": "'$SOURCE'", "mark": "first", "keys": "q"}]')
echo "Bytes to the terminal, first screen: $(field "$first" 'r["marks"]["first"]["bytes"]')"
image "$WORK/blank.img" 1440
rm -f "$WORK/_Temp.%_%"
small=$(program "$WORK" "$WORK/one.img:$WORK/blank.img" '["A:", "1", "SOUNDON=NO"]' "$(duplication_steps 1)")
echo "Bytes to the terminal, whole 1.44M duplication (start to exit): $(field "$small" 'r["bytes"]')"
printf 'Peak resident memory of a whole 1.44M duplication: %s KiB (goal < 8192)\n' \
  "$(field "$small" 'r["marks"]["end"]["peak_kib"]')"
# A progress-bar step as a real diskette shows it: under strace every drive
# transfer takes 40 ms, longer than a frame, so every step is shown. The
# extra bytes and write calls of a 2.88M duplication over a 1.44M one,
# divided by its 48 extra steps.
if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
  traced() {  # master blank log; prints the bytes and the write calls
    rm -f "$WORK/_Temp.%_%"
    local record
    record=$(program "$WORK" "$WORK/$1:$WORK/$2" '["A:", "1", "SOUNDON=NO"]' "$(duplication_steps 1)" "$3")
    echo "$(field "$record" 'r["bytes"]') $(grep -c '^writev\?(1,' "$3" || true)"
  }
  image "$WORK/blank.img" 1440
  image "$WORK/blank2.img" 2880
  read -r small_bytes small_writes < <(traced one.img blank.img "$WORK/small.strace")
  read -r large_bytes large_writes < <(traced master.img blank2.img "$WORK/large.strace")
  printf 'One progress-bar step, every step shown: %s bytes (goal <= 60), %s write calls (goal <= 2)\n' \
    "$(awk -v a="$small_bytes" -v b="$large_bytes" 'BEGIN {printf "%.1f", (b - a) / 48}')" \
    "$(awk -v a="$small_writes" -v b="$large_writes" 'BEGIN {printf "%.1f", (b - a) / 48}')"
else
  echo "Bytes and write calls per progress-bar step: strace is missing or may not trace here"
fi

gang_section

# ---- Screen operations ----
echo
if [[ -x $BUILD/bench/tamsel_bench ]]; then
  echo "Screen operations (Google Benchmark):"
  "$BUILD/bench/tamsel_bench" 2>/dev/null
else
  echo "Screen operations: $BUILD/bench/tamsel_bench was not built (Google Benchmark missing?)"
fi
