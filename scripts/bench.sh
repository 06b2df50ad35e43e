#!/usr/bin/env bash
# Performance figures of the real program (not a test: nothing here passes or
# fails). Each figure comes from one run and is printed with its goal:
#  - duplication throughput: a 2.88M master onto 10 image targets (one source
#    read, ten target writes) by the program on a pseudo-terminal, against a
#    shell loop of dd bs=61440 doing the same reads and writes on the same
#    files (the swap file written plainly, the targets with oflag=dsync, as
#    the program does); the ratio of the wall times;
#  - processor time while waiting 10 s at the source prompt and 10 s in the
#    choice menu while its spinner turns;
#  - bytes sent to the terminal for a whole 1.44M duplication, and for one
#    progress-bar step (the extra bytes of a 2.88M duplication over a 1.44M
#    one, divided by its 48 extra steps: 24 reading, 24 writing);
#  - peak resident memory of a whole duplication (the process's VmHWM when the
#    choice menu shows at its end);
#  - the Google Benchmark figures of the screen operations.
#
# The program runs on a pseudo-terminal of 80 x 25 opened by a small Python
# driver, which answers each prompt the moment it is drawn, so that the
# timing holds the program's own work and not a tester's reaction time.
#
#   scripts/bench.sh [build directory]   (default: build; tamsel and
#                                         bench/tamsel_bench are built there)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:-$ROOT/build}")
command -v python3 >/dev/null || { echo "python3 is needed for the terminal driver" >&2; exit 1; }
command -v mkfs.fat >/dev/null || { echo "mkfs.fat (dosfstools) is needed for the images" >&2; exit 1; }

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target tamsel >/dev/null
cmake --build "$BUILD" -j2 --target tamsel_bench >/dev/null 2>&1 || true
BIN=$BUILD/tamsel

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The driver: runs the program on a pseudo-terminal through a list of steps.
# Each step waits for a text in the program's output since the step before,
# then sends keys, or measures processor time for some seconds while the
# output is drained. Prints one JSON record of what it saw.
cat >"$WORK/drive.py" <<'PYTHON'
import json, os, pty, select, sys, time, fcntl, termios, struct

def run(binary, cwd, drive, argv, steps):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(cwd)
        env = dict(os.environ, TAMSEL_DRIVE_A=drive, TERM="xterm-256color", LC_ALL="C.UTF-8")
        env.pop("NO_COLOR", None)
        os.execve(binary, [binary] + argv, env)
    total = 0
    pending = b""
    marks = {}
    def pump(timeout):
        nonlocal total, pending
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        total += len(data)
        pending = (pending + data)[-8192:]
        return True
    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    def peak():
        # The process's own high-water mark; getrusage of the child would also
        # count the driver's forked copy that ran before the exec.
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0
    alive = True
    for step in steps:
        text = step["wait"].encode()
        deadline = time.monotonic() + 60
        while text not in pending:
            if not alive or time.monotonic() > deadline:
                sys.exit("the program did not show %r" % step["wait"])
            alive = pump(0.5)
        pending = b""
        now = time.monotonic()
        if "mark" in step:
            marks[step["mark"]] = {"time": now, "bytes": total, "peak_kib": peak()}
        if "cpu" in step:
            seconds = step["cpu"]
            before, start = cpu(), time.monotonic()
            while time.monotonic() - start < seconds:
                pump(0.1)
            used = cpu() - before
            marks[step["name"]] = used / (time.monotonic() - start) * 100
        if "keys" in step:
            os.write(fd, step["keys"].encode())
    while alive:
        alive = pump(1)
    _, status = os.waitpid(pid, 0)
    return {"marks": marks, "bytes": total, "status": os.waitstatus_to_exitcode(status)}

binary, cwd, drive, argv, steps = sys.argv[1], sys.argv[2], sys.argv[3], json.loads(sys.argv[4]), json.loads(sys.argv[5])
print(json.dumps(run(binary, cwd, drive, argv, steps)))
PYTHON

drive() { python3 "$WORK/drive.py" "$BIN" "$WORK" "$@"; }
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

# One duplication of a master onto `copies` targets; the steps time it from
# the Ok at the source prompt to the choice menu.
duplication_steps() {
  local copies=$1 steps='[{"wait": "'$SOURCE'", "keys": "o", "mark": "start"}'
  for ((i = 0; i < copies; i++)); do steps+=', {"wait": "'$TARGET'", "keys": "o"}'; done
  steps+=', {"wait": "'"$MENU"'", "mark": "end", "keys": "C"}]'
  echo "$steps"
}

echo "Tamsel performance figures ($(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores)"
echo

# ---- Throughput: 2.88M onto 10 targets, against the dd loop ----
image "$WORK/master.img" 2880 master
targets=""
for i in $(seq 1 10); do
  image "$WORK/t$i.img" 2880
  targets+=":$WORK/t$i.img"
done
swap="$WORK/_Temp.%_%"
dd_start=$(date +%s.%N)
dd if="$WORK/master.img" of="$swap" bs=61440 status=none
for i in $(seq 1 10); do
  dd if="$swap" of="$WORK/t$i.img" bs=61440 oflag=dsync conv=notrunc status=none
done
dd_end=$(date +%s.%N)
for i in $(seq 1 10); do image "$WORK/t$i.img" 2880; done
rm -f "$swap"
result=$(drive "$WORK/master.img$targets" '["A:", "10", "SOUNDON=NO", "OVERWRITE=YES"]' \
  "$(duplication_steps 10)")
for i in 1 10; do
  cmp -s "$WORK/t$i.img" "$WORK/master.img" || echo "warning: target $i is not a copy of the master"
done
program_seconds=$(field "$result" 'r["marks"]["end"]["time"] - r["marks"]["start"]["time"]')
dd_seconds=$(awk -v a="$dd_start" -v b="$dd_end" 'BEGIN {print b - a}')
ratio=$(awk -v p="$program_seconds" -v d="$dd_seconds" 'BEGIN {printf "%.2f", p / d}')
printf 'Duplication 2.88M onto 10 targets: program %.3f s, dd loop %.3f s, ratio %s (goal <= 1.10)\n' \
  "$program_seconds" "$dd_seconds" "$ratio"
printf 'Peak resident memory of that run: %s KiB\n' "$(field "$result" 'r["marks"]["end"]["peak_kib"]')"

# ---- Processor time at a prompt and under the spinner ----
image "$WORK/one.img" 1440 master
image "$WORK/blank.img" 1440
result=$(drive "$WORK/one.img:$WORK/blank.img" '["A:", "1", "SOUNDON=NO"]' \
  '[{"wait": "'$SOURCE'", "cpu": 10, "name": "prompt", "keys": "o"},
    {"wait": "'$TARGET'", "keys": "o"},
    {"wait": "'"$MENU"'", "cpu": 10, "name": "spinner", "keys": "C"}]')
printf 'Waiting 10 s at the source prompt: %.2f%% of one core (goal < 1%%)\n' \
  "$(field "$result" 'r["marks"]["prompt"]')"
printf 'Waiting 10 s in the choice menu, spinner turning: %.2f%% of one core\n' \
  "$(field "$result" 'r["marks"]["spinner"]')"

# ---- Bytes to the terminal ----
image "$WORK/blank.img" 1440
rm -f "$swap"
small=$(drive "$WORK/one.img:$WORK/blank.img" '["A:", "1", "SOUNDON=NO"]' "$(duplication_steps 1)")
image "$WORK/blank2.img" 2880
rm -f "$swap"
large=$(drive "$WORK/master.img:$WORK/blank2.img" '["A:", "1", "SOUNDON=NO"]' "$(duplication_steps 1)")
small_bytes=$(field "$small" 'r["bytes"]')
large_bytes=$(field "$large" 'r["bytes"]')
echo "Bytes to the terminal, whole 1.44M duplication (start to exit): $small_bytes"
echo "Bytes to the terminal, whole 2.88M duplication (start to exit): $large_bytes"
printf 'One progress-bar step: %s bytes (goal < 100)\n' \
  "$(awk -v a="$small_bytes" -v b="$large_bytes" 'BEGIN {printf "%.1f", (b - a) / 48}')"
printf 'Peak resident memory of a whole 1.44M duplication: %s KiB (goal < 8192)\n' \
  "$(field "$small" 'r["marks"]["end"]["peak_kib"]')"

# ---- Screen operations ----
echo
if [[ -x $BUILD/bench/tamsel_bench ]]; then
  echo "Screen operations (Google Benchmark):"
  "$BUILD/bench/tamsel_bench" 2>/dev/null
else
  echo "Screen operations: $BUILD/bench/tamsel_bench was not built (Google Benchmark missing?)"
fi
