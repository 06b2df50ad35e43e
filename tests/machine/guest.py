"""An emulated PC that runs the program on the kernel's real drivers.

QEMU boots Debian's kernel with the initramfs of build_initramfs.sh. The
first serial port is the program's terminal: what the guest writes there is
fed to a terminal emulator (pyte) of 80 x 25, and keys are typed into it. The
second serial port takes the kernel's messages. QMP changes the medium of
the floppy drive and of the USB disks the way a person swaps diskettes.
"""

import json
import re
import os
import socket
import subprocess
import threading
import time

import pyte

# Generous: the emulation runs without KVM on a shared machine.
BOOT_SECONDS = 240
STEP_SECONDS = 120


class Failure(Exception):
    pass


class Drive:
    """A drive of the emulated PC: kind "floppy" (1.44M), "floppy288" (a
    2.88M drive) or "usb" (a USB mass-storage disk with removable media);
    image None for an empty drive; bytes_per_second, when set, holds its
    transfers to about that speed, as slow as a real diskette."""

    def __init__(self, kind, ident, image=None, read_only=False, unit=0, bytes_per_second=0):
        self.kind, self.ident, self.image = kind, ident, image
        self.read_only, self.unit, self.bytes_per_second = read_only, unit, bytes_per_second


class Guest:
    def __init__(self, work, kernel, initramfs, drives, accel="tcg"):
        """drives: a list of Drive."""
        self.work = work
        self.raw = bytearray()
        self.lock = threading.Lock()
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.qmp_path = os.path.join(work, "qmp.sock")
        self.kernel_log_path = os.path.join(work, "kernel.log")
        self.control_path = os.path.join(work, "control.sock")
        for path in (self.qmp_path, self.kernel_log_path, self.control_path):
            if os.path.exists(path):
                os.unlink(path)
        args = [
            "qemu-system-x86_64", "-machine", "pc", "-accel", accel, "-m", "256",
            "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot",
            "-kernel", kernel, "-initrd", initramfs,
            "-append", "console=ttyS1 panic=-1 ignore_loglevel",
            "-chardev", "stdio,id=terminal,signal=off", "-serial", "chardev:terminal",
            "-serial", "file:" + self.kernel_log_path,
            "-chardev", "socket,id=control,path=%s,server=on,wait=off" % self.control_path,
            "-serial", "chardev:control",
            "-qmp", "unix:%s,server=on,wait=off" % self.qmp_path,
        ]
        usb = False
        # The controller's default four ports of each speed take four USB
        # disks; a gang of them needs more.
        usb_drives = sum(1 for d in drives if d.kind == "usb")
        ports = ",p2=%d,p3=%d" % (usb_drives, usb_drives) if usb_drives > 4 else ""
        for d in drives:
            kind, ident, image = d.kind, d.ident, d.image
            drive = "if=none,id=%s-medium,format=raw" % ident
            if image is not None:
                drive += ",file=" + image
                if d.read_only:
                    drive += ",readonly=on"
            if d.bytes_per_second:
                drive += ",throttling.bps-write=%d,throttling.bps-read=%d" % (
                    d.bytes_per_second, d.bytes_per_second)
            args += ["-drive", drive]
            if kind.startswith("floppy"):
                device = "floppy,unit=%d,drive=%s-medium,id=%s" % (d.unit, ident, ident)
                if kind == "floppy288":
                    device += ",drive-type=288"
                args += ["-device", device]
            else:
                if not usb:
                    args += ["-device", "qemu-xhci,id=xhci" + ports]
                    usb = True
                args += ["-device", "usb-bot,id=%s-bot" % ident,
                         "-device", "scsi-hd,bus=%s-bot.0,drive=%s-medium,id=%s,removable=on,"
                         "product=%s" % (ident, ident, ident, ident)]
        self.process = subprocess.Popen(
            args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=open(os.path.join(work, "qemu.log"), "wb"))
        threading.Thread(target=self._read, daemon=True).start()
        self.qmp_socket = None
        self.qmp_file = None
        self.wait_raw(b"guest ready", BOOT_SECONDS)
        self.qmp_socket = self._connect(self.qmp_path)
        self.qmp_file = self.qmp_socket.makefile("rw")
        json.loads(self.qmp_file.readline())  # the greeting
        self.qmp("qmp_capabilities")
        self.control = self._connect(self.control_path)
        # No job control in the program's shell: a program stopped and
        # continued from the second shell keeps its terminal.
        self.shell("set +m")

    # The terminal.
    def _read(self):
        while True:
            data = self.process.stdout.read1(4096)
            if not data:
                break
            with self.lock:
                self.raw.extend(data)
                self.stream.feed(data)

    def wait_raw(self, marker, seconds=STEP_SECONDS, start=0):
        end = time.time() + seconds
        while time.time() < end:
            with self.lock:
                at = self.raw.find(marker, start)
            if at >= 0:
                return at
            if self.process.poll() is not None:
                raise Failure("the emulator ended while waiting for %r" % marker)
            time.sleep(0.05)
        raise Failure("no %r within %d s; the terminal's last bytes: %r"
                      % (marker, seconds, bytes(self.raw[-300:])))

    def type(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def rows(self):
        with self.lock:
            return list(self.screen.display)

    def text(self):
        return "\n".join(self.rows())

    def wait_for(self, text, forbidden=(), seconds=STEP_SECONDS):
        """Waits until the screen shows the text; fails on a forbidden one."""
        end = time.time() + seconds
        while time.time() < end:
            shown = self.text()
            for bad in forbidden:
                if bad in shown:
                    raise Failure("%r appeared while waiting for %r:\n%s" % (bad, text, shown))
            if text in shown:
                return
            if self.ended():
                raise Failure("the program ended while waiting for %r:\n%s" % (text, shown))
            time.sleep(0.1)
        raise Failure("no %r on the screen within %d s:\n%s" % (text, seconds, self.text()))

    def percent_under(self, title):
        """The percentage of the progress bar under a title, or -1."""
        rows = self.rows()
        for at, line in enumerate(rows):
            if title in line:
                for below in rows[at + 1:at + 4]:
                    found = re.search(r"(\d+)%", below)
                    if found:
                        return int(found.group(1))
        return -1

    def wait_percent(self, title, least, seconds=STEP_SECONDS):
        """Waits until the bar under the title shows at least that much."""
        end = time.time() + seconds
        while time.time() < end:
            if self.percent_under(title) >= least:
                return
            if self.ended():
                raise Failure("the program ended while waiting for %d%%:\n%s" % (least, self.text()))
            time.sleep(0.05)
        raise Failure("the bar under %r never reached %d%%:\n%s" % (title, least, self.text()))

    def wait_gone(self, text, seconds=STEP_SECONDS):
        end = time.time() + seconds
        while time.time() < end:
            if text not in self.text():
                return
            time.sleep(0.1)
        raise Failure("%r still on the screen after %d s:\n%s" % (text, seconds, self.text()))

    def shell(self, command, seconds=STEP_SECONDS):
        """Runs a shell command in the guest; its output and status."""
        marker = "::end-%d::" % time.monotonic_ns()
        with self.lock:
            start = len(self.raw)
        self.type("%s; echo \"%s$?\"\n" % (command, marker))
        at = self.wait_raw(marker.encode(), seconds, start)
        end = self.wait_raw(b"\n", seconds, at)
        with self.lock:
            output = self.raw[start:at].decode(errors="replace")
            status = int(self.raw[at + len(marker):end].decode().strip())
        return output, status

    def start_program(self, command):
        """Starts a command whose exit status wait_exit gives; the screen is
        cleared first so that no earlier text is read as the program's."""
        with self.lock:
            self.exit_from = len(self.raw)
            self.screen.reset()
        self.exit_marker = "::exit-%d::" % time.monotonic_ns()
        self.type("clear; %s; echo \"%s$?\"\n" % (command, self.exit_marker))

    def ended(self):
        marker = getattr(self, "exit_marker", None)
        with self.lock:
            return marker is not None and self.raw.find(marker.encode(), self.exit_from) >= 0

    def wait_exit(self, seconds=STEP_SECONDS):
        at = self.wait_raw(self.exit_marker.encode(), seconds, self.exit_from)
        end = self.wait_raw(b"\n", seconds, at)
        with self.lock:
            return int(self.raw[at + len(self.exit_marker):end].decode().strip())

    # The machine.
    def _connect(self, path):
        end = time.time() + 30
        while True:
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                connection.connect(path)
                return connection
            except OSError:
                connection.close()
                if time.time() > end:
                    raise
                time.sleep(0.2)

    def control_shell(self, command, seconds=STEP_SECONDS):
        """Runs a command in the guest's second shell, beside the program;
        its output and status."""
        marker = "::end-%d::" % time.monotonic_ns()
        self.control.sendall(("%s; echo \"%s$?\"\n" % (command, marker)).encode())
        received = b""
        end = time.time() + seconds
        self.control.settimeout(1)
        while True:
            at = received.find(marker.encode())
            if at >= 0 and b"\n" in received[at:]:
                break
            if time.time() > end:
                raise Failure("no answer to %r in the control shell: %r" % (command, received))
            try:
                received += self.control.recv(4096)
            except socket.timeout:
                pass
        at = received.find(marker.encode())
        status = received[at + len(marker):].split(b"\n")[0].strip()
        return received[:at].decode(errors="replace"), int(status)

    def usb_devices(self, count, seconds=BOOT_SECONDS):
        """Waits until the guest has found `count` USB disks and keeps the
        block device of each, by its drive's ident, in self.devices. The
        kernel names them sda, sdb... in the order its probes end, which
        need not be the order of the command line, so each is known by the
        product name its drive reports (the ident)."""
        end = time.time() + seconds
        while True:
            output, _ = self.control_shell(
                "for d in /sys/block/sd*; do [ -e $d/device/model ] && [ -b /dev/${d##*/} ] && "
                "echo \"disk ${d##*/} $(cat $d/device/model)\"; done")
            found = {}
            for line in output.splitlines():
                words = line.split()
                if len(words) == 3 and words[0] == "disk":
                    found[words[2]] = "/dev/" + words[1]
            if len(found) >= count:
                self.devices = found
                return found
            if time.time() > end:
                raise Failure("the guest found %d USB disks of %d: %r" % (len(found), count, found))
            time.sleep(0.5)

    def qmp(self, command, **arguments):
        self.qmp_file.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
        self.qmp_file.flush()
        while True:
            answer = json.loads(self.qmp_file.readline())
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise Failure("QMP %s: %s" % (command, answer["error"]))
            # an event: read on

    def insert(self, ident, image, read_only=False):
        """Puts a diskette (an image file) into the drive."""
        self.qmp("blockdev-change-medium", id=ident, filename=image, format="raw",
                 **{"read-only-mode": "read-only" if read_only else "read-write"})

    def eject(self, ident):
        self.qmp("eject", id=ident, force=True)

    def kernel_log(self):
        try:
            with open(self.kernel_log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def stop(self):
        if self.process.poll() is None:
            try:
                self.qmp("quit")
            except Exception:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for connection in (self.qmp_socket, getattr(self, "control", None)):
            if connection is not None:
                connection.close()
