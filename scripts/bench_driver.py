#!/usr/bin/env python3
"""The driver of scripts/bench.sh (not a test).

    bench_driver.py program <binary> <folder> <drive> <argv json> <steps json>
                    [<strace log> | --hold-writes <microseconds>]
        Runs the program on an 80 x 25 pseudo-terminal through a list of
        steps and prints one JSON record of what it saw. Each step waits until
        the screen shows a text ("wait") and, if given, a second one ("with")
        and not a third ("without"); then it may mark the time, the bytes so
        far and the peak memory ("mark"), measure the processor time for some
        seconds while the output is drained ("cpu"), and send keys ("keys").
        The record holds the marks, the bytes in all, the exit status and the
        wall time of the whole run, start to exit.

        The screen is kept from the output by a small model of the terminal:
        the program sends only the cells that changed, and may skip updates
        of fast work, so a text is looked for on the screen, never in the
        bytes.

        With a log path the program runs under strace, which logs every
        write(2) and writev(2) it makes, and holds each transfer of a drive
        (pread64, pwrite64) for 40 ms, as a real diskette takes its time: the
        program then shows every progress step, which it skips when steps
        come faster than a frame.

        With --hold-writes the program runs under strace, which holds each
        write (pwrite64) to a gang drive named in TAMSEL_GANG for that many
        microseconds before it is made, and in every thread at once: each
        gang drive is as slow as a diskette, on its own, and the round's
        time tells whether the drives are written one after the other or
        together. Nothing else the program does is held.

    bench_driver.py command <shell command>
        Runs the command and prints its wall time, start to exit, started the
        same way as the program, so that both carry the same start-up cost.
"""
import codecs
import fcntl
import json
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time


class Screen:
    """The 80 x 25 cells of the terminal as the program's output leaves them.

    The program moves with cursor addressing and otherwise writes characters,
    colours (ignored here) and a clear; other sequences are passed over."""

    TOKEN = re.compile(r"\x1b\[([0-9;?]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[^\[()]|([^\x1b]+)")
    UNFINISHED = re.compile(r"\x1b(\[[0-9;?]*|[()])?$")

    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.cells = [[" "] * columns for _ in range(rows)]
        self.row = self.column = 0
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.rest = ""

    def feed(self, data):
        text = self.rest + self.decoder.decode(data)
        # A sequence cut between two reads waits for its end.
        cut = self.UNFINISHED.search(text)
        self.rest = text[cut.start():] if cut else ""
        if cut:
            text = text[:cut.start()]
        for match in self.TOKEN.finditer(text):
            if match.group(3) is not None:
                for character in match.group(3):
                    if character in "\r\n":
                        continue
                    if self.row < self.rows and self.column < self.columns:
                        self.cells[self.row][self.column] = character
                    self.column += 1
            elif match.group(2) == "H":
                place = (match.group(1) or "").split(";")
                self.row = int(place[0] or 1) - 1
                self.column = int(place[1] or 1) - 1 if len(place) > 1 else 0
            elif match.group(2) == "J":
                self.cells = [[" "] * self.columns for _ in range(self.rows)]

    def shows(self, text):
        return any(text in "".join(line) for line in self.cells)


def held_writes(microseconds):
    """strace's words that hold the writes to the gang drives' paths."""
    command = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64",
               "-e", "inject=pwrite64:delay_enter=%d" % microseconds, "-e", "signal=none"]
    for drive in os.environ.get("TAMSEL_GANG", "").split(","):
        for path in drive.split(":"):
            if path:
                command += ["-P", os.path.abspath(path)]
    return command


def run_program(binary, cwd, drive, argv, steps, strace_log=None, hold=None):
    started = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(cwd)
        env = dict(os.environ, TAMSEL_DRIVE_A=drive, TERM="xterm-256color", LC_ALL="C.UTF-8")
        env.pop("NO_COLOR", None)
        command = [binary] + argv
        if strace_log:
            command = ["strace", "-qq", "-o", strace_log,
                       "-e", "trace=write,writev,pread64,pwrite64",
                       "-e", "inject=pread64,pwrite64:delay_exit=40000",
                       "-e", "signal=none"] + command
        elif hold:
            command = held_writes(hold) + command
        os.execvpe(command[0], command, env)
    total = 0
    screen = Screen()
    marks = {}

    def pump(timeout):
        nonlocal total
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
        screen.feed(data)
        return True

    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak():
        # The process's own high-water mark; getrusage of the child would also
        # count the driver's forked copy that ran before the exec.
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    alive = True
    sent = None
    for step in steps:
        deadline = time.monotonic() + 60
        while not screen.shows(step["wait"]) or (
                "with" in step and not screen.shows(step["with"])) or (
                "without" in step and screen.shows(step["without"])):
            if not alive or time.monotonic() > deadline:
                sys.exit("the program did not show %r" % step["wait"])
            alive = pump(0.5 if sent is None else 0.001)
        now = time.monotonic()
        if "answered" in step and sent is not None:
            marks[step["answered"]] = (now - sent) * 1000
        sent = None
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
            sent = time.monotonic()
    while alive:
        alive = pump(1)
    _, status = os.waitpid(pid, 0)
    return {"marks": marks, "bytes": total, "status": os.waitstatus_to_exitcode(status),
            "seconds": time.monotonic() - started}


def run_command(command):
    started = time.monotonic()
    subprocess.run(["sh", "-c", command], check=True)
    return time.monotonic() - started


if __name__ == "__main__":
    if sys.argv[1] == "program":
        binary, cwd, drive = sys.argv[2], sys.argv[3], sys.argv[4]
        argv, steps = json.loads(sys.argv[5]), json.loads(sys.argv[6])
        extra = sys.argv[7:]
        if extra[:1] == ["--hold-writes"]:
            print(json.dumps(run_program(binary, cwd, drive, argv, steps, hold=int(extra[1]))))
        else:
            log = extra[0] if extra else None
            print(json.dumps(run_program(binary, cwd, drive, argv, steps, log)))
    elif sys.argv[1] == "command":
        print("%.6f" % run_command(sys.argv[2]))
    else:
        sys.exit("usage: bench_driver.py program ... | command ...")
