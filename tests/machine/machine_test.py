"""Whole duplications on the kernel's real drivers, in an emulated PC.

    machine_test.py <work folder> <group>

The work folder holds vmlinuz and initramfs.cpio.gz (build_initramfs.sh);
the diskette images are made there, and every copy is compared with its
master on this side with cmp. A group of cases shares one boot:

  drives   a 1.44M master to two targets through /dev/fd0; 720K in a 1.44M
           drive; 2.88M in a 2.88M drive; USB mass storage with VERIFY=YES;
           an empty drive at the source and at a target prompt; a
           write-protected target, then Retry once the protection is off;
           a mounted diskette, which is never written.
  changes  a diskette changed or taken out in the middle of a write, on the
           floppy drive and on the USB one: the invalid disk change box, and
           Retry makes a whole copy on the diskette then in the drive.
  gang     a source on one USB disk and four USB target disks, each written
           no faster than a diskette: a gang of four makes four copies of a
           1.44M master in one round (the copies, the exit report of each
           drive, the duplication log); and a round of four copies takes
           about as long as a round of one, as it does when the four drives
           are written at the same time.
  gang_bench  not a test, for scripts/bench.sh: TAMSEL_MACHINE_ROUNDS pairs
           of rounds (default 5), a gang of four and a gang of one in turn,
           each pair printed as "gang-pair <four's seconds> <one's seconds>".

Exit status 0 passed, 1 failed.
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import time
import traceback

from guest import Drive, Failure, Guest

SOURCE_PROMPT = "Insert SOURCE diskette in drive A"
TARGET_PROMPT = "in TARGET drive A"
CHOICE = "Exit to Main Menu"
ERROR_BOX = "Recommend (A)bort"
CHANGE = "Invalid disk change."
WRITE_BAR = "Copying swap file to"


class Images:
    """Diskette images in the work folder, made by mformat, mkfs.fat and
    mcopy as in the image-file tests."""

    def __init__(self, work):
        self.work = work

    def path(self, name):
        return os.path.join(self.work, name)

    def master(self, name, kilobytes, full=False):
        """A master with a few files; a full one has random bytes in every
        chunk the program copies, so that a chunk left out shows."""
        path = self.path(name)
        if os.path.exists(path):
            os.unlink(path)
        files = self.path("files")
        subprocess.run(["rm", "-rf", files], check=True)
        os.makedirs(os.path.join(files, "SUB"))
        with open(os.path.join(files, "README.TXT"), "w") as readme:
            readme.write("master diskette of %d K\n" % kilobytes)
        with open(os.path.join(files, "DATA.BIN"), "wb") as data:
            # Full: the files leave 13 K of a 1.44M diskette free.
            data.write(os.urandom(kilobytes * 1000 if full else kilobytes * 300))
        with open(os.path.join(files, "SUB", "INNER.BIN"), "wb") as inner:
            inner.write(os.urandom(3000))
        subprocess.run(["mformat", "-C", "-f", str(kilobytes), "-v", "MASTER", "-i", path, "::"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["mcopy", "-s", "-i", path] + [os.path.join(files, f) for f in
                                                      ("README.TXT", "DATA.BIN", "SUB")] + ["::"],
                       check=True)
        return path

    def blank(self, name, kilobytes):
        path = self.path(name)
        if os.path.exists(path):
            os.unlink(path)
        subprocess.run(["mkfs.fat", "-C", path, str(kilobytes)], check=True,
                       stdout=subprocess.DEVNULL)
        return path


def same(copy, master):
    result = subprocess.run(["cmp", copy, master], capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure("%s differs from %s: %s" % (os.path.basename(copy),
                                                  os.path.basename(master), result.stdout.strip()))


def unchanged(path, before):
    with open(path, "rb") as now:
        if now.read() != before:
            raise Failure("%s was written" % os.path.basename(path))


def copies_row(left):
    """Row 1 while the target is asked for that leaves this many copies to
    make, this one included; blank for the last."""
    return "Copies remaining %d" % left if left > 1 else ""


def wait_target_prompt(guest, left):
    """The target prompt of a batch that leaves `left` copies: every target
    shows the same prompt, so row 1 tells this one from the one before."""
    end = time.time() + 300
    while True:
        rows = guest.rows()
        if TARGET_PROMPT in "\n".join(rows) and rows[0].strip() == copies_row(left):
            return
        if ERROR_BOX in "\n".join(rows):
            raise Failure("an error box while waiting for the target prompt:\n" + guest.text())
        if guest.ended() or time.time() > end:
            raise Failure("no target prompt for %d copies left:\n%s" % (left, guest.text()))
        time.sleep(0.1)


def finish(guest, summary):
    guest.wait_for(CHOICE, [ERROR_BOX], 300)
    guest.type("c")
    status = guest.wait_exit()
    output = guest.raw[guest.exit_from:].decode(errors="replace")
    if summary not in output:
        raise Failure("the summary does not say %r:\n%s" % (summary, output[-400:]))
    return status


def retry(guest):
    """Retry in the error box; the box must go before anything else is
    looked for, so that it is not taken for a second one."""
    guest.type("r")
    guest.wait_gone(ERROR_BOX)


def expect_status(status, wanted):
    if status != wanted:
        raise Failure("exit status %d, expected %d" % (status, wanted))


def copy_through(guest, images, device, ident, master, targets, verify=False):
    """A master copied onto each target in turn through one drive."""
    guest.insert(ident, master)
    guest.start_program("TAMSEL_DRIVE_A=%s tamsel A: %d%s"
                        % (device, len(targets), " VERIFY=YES" if verify else ""))
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    for done, target in enumerate(targets):
        wait_target_prompt(guest, len(targets) - done)
        guest.insert(ident, target)
        guest.type("\r")
    n = len(targets)
    words = "%d cop%s written, %d verified, 0 incomplete." % (
        n, "y" if n == 1 else "ies", n if verify else 0)
    expect_status(finish(guest, words), 0)
    for target in targets:
        same(target, master)


# The cases of the drives group.

def case_two_copies_floppy(guest, images):
    master = images.master("m144.img", 1440)
    targets = [images.blank("t144a.img", 1440), images.blank("t144b.img", 1440)]
    copy_through(guest, images, "/dev/fd0", "fd0", master, targets)


def case_720k_in_144_drive(guest, images):
    master = images.master("m720.img", 720)
    copy_through(guest, images, "/dev/fd0", "fd0", master, [images.blank("t720.img", 720)])


def case_288_drive(guest, images):
    master = images.master("m288.img", 2880)
    copy_through(guest, images, "/dev/fd1", "fd1", master, [images.blank("t288.img", 2880)])


def case_usb_verify(guest, images):
    master = images.master("musb.img", 1440)
    targets = [images.blank("tusba.img", 1440), images.blank("tusbb.img", 1440)]
    copy_through(guest, images, "/dev/sda", "usb0", master, targets, verify=True)


def case_empty_drive(guest, images):
    master = images.master("mempty.img", 1440)
    guest.eject("fd0")
    guest.start_program("TAMSEL_DRIVE_A=/dev/fd0 tamsel A: 1")
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    # The prompt comes back, and the status row says why.
    guest.wait_for("No diskette in drive A:.")
    guest.insert("fd0", master)
    guest.type("\r")
    guest.wait_for(TARGET_PROMPT, [ERROR_BOX], 300)
    guest.wait_gone("No diskette in drive A:.")
    guest.eject("fd0")
    guest.type("\r")
    # A target prompt answered with no diskette: the reason on the status
    # row beside the size box, and that copy is not made.
    guest.wait_for("No diskette in drive A:.")
    guest.wait_for("Either the disk drive is not ready")
    guest.type("\r")
    finish(guest, "0 copies written")


def case_write_protected(guest, images):
    master = images.master("mwp.img", 1440)
    target = images.blank("twp.img", 1440)
    guest.insert("fd0", master)
    guest.start_program("TAMSEL_DRIVE_A=/dev/fd0 tamsel A: 1")
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    wait_target_prompt(guest, 1)
    guest.insert("fd0", target, read_only=True)
    guest.type("\r")
    guest.wait_for("Not able to write data", [CHOICE], 300)
    guest.wait_for("/dev/fd0: the diskette is write-protected")
    # The tab moved: the same diskette, writable now.
    guest.insert("fd0", target)
    retry(guest)
    expect_status(finish(guest, "1 copy written, 0 verified, 0 incomplete."), 0)
    same(target, master)


def case_mounted(guest, images):
    master = images.master("mmnt.img", 1440)
    target = images.blank("tmnt.img", 1440)
    with open(target, "rb") as blank:
        before = blank.read()
    guest.insert("fd0", master)
    guest.start_program("TAMSEL_DRIVE_A=/dev/fd0 tamsel A: 1")
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    wait_target_prompt(guest, 1)
    guest.insert("fd0", target)
    output, status = guest.control_shell("mount -t vfat /dev/fd0 /mnt && echo mounted")
    if status != 0 or "mounted" not in output:
        raise Failure("the target could not be mounted: " + output)
    guest.type("\r")
    guest.wait_for("Not able to write data", [CHOICE], 300)
    guest.wait_for("/dev/fd0: Device or resource busy")
    guest.type("a")
    expect_status(guest.wait_exit(), 2)
    guest.control_shell("umount /mnt")
    unchanged(target, before)


# The cases of the changes group: the program is held between two transfers
# (stopped from the second shell), the diskette changed, and the program let
# go on. Its next transfer meets the change as a user's would.

def held(guest, act):
    guest.control_shell("kill -STOP $(pidof tamsel) && "
                        "until grep -q '^State:.*stopped' /proc/$(pidof tamsel)/status; do sleep 0.05; done")
    act()
    guest.control_shell("kill -CONT $(pidof tamsel)")


def change_in_the_middle(guest, images, device, ident, swap):
    master = images.master("mchg.img", 1440)
    first = images.blank("tchg1.img", 1440)
    second = images.blank("tchg2.img", 1440)
    guest.insert(ident, master)
    guest.start_program("TAMSEL_DRIVE_A=%s tamsel A: 1" % device)
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    wait_target_prompt(guest, 1)
    guest.insert(ident, first)
    guest.type("\r")
    guest.wait_percent(WRITE_BAR, 25, 300)

    def taken_out():
        guest.eject(ident)
        if swap:
            guest.insert(ident, second)

    held(guest, taken_out)
    guest.wait_for(CHANGE, ["Disk has bad Sectors.", CHOICE], 300)
    guest.wait_for("Diskette changed while it was copied.")
    if not swap:
        guest.insert(ident, second)
    retry(guest)
    expect_status(finish(guest, "1 copy written, 0 verified, 0 incomplete."), 0)
    same(second, master)


def case_floppy_changed(guest, images):
    change_in_the_middle(guest, images, "/dev/fd0", "fd0", swap=True)


def case_floppy_taken_out(guest, images):
    change_in_the_middle(guest, images, "/dev/fd0", "fd0", swap=False)


def case_usb_changed(guest, images):
    change_in_the_middle(guest, images, "/dev/sda", "usb0", swap=True)


def case_usb_taken_out(guest, images):
    change_in_the_middle(guest, images, "/dev/sda", "usb0", swap=False)


# The cases of the gang group: the source in usb0, the gang drives usb1 to
# usb4, called C: to F: in that order.

GANG = ["usb1", "usb2", "usb3", "usb4"]
# A 1.44M diskette takes about 24 s at this many bytes a second, as on a
# real drive.
GANG_SPEED = 62500
GANG_LOG = "/tmp/gang.jsonl"


class Round:
    """What one gang run came to: its master and targets on this side, the
    targets' devices in the guest, the time from the Enter at the round
    prompt to the choice menu that follows the round (on this side), the
    round time the program showed, whether every drive's line said
    "writing" at one time, each line's state when the round ended, the
    exit status and what the program printed."""


def gang_run(guest, images, count):
    """Reads a 1.44M master from usb0 and writes `count` copies in one round
    on the first `count` gang drives, each with a blank diskette; then Exit
    in the choice menu."""
    run = Round()
    run.master = images.master("mgang.img", 1440, full=True)
    run.targets = [images.blank("tgang%d.img" % n, 1440) for n in range(count)]
    run.devices = [guest.devices[ident] for ident in GANG[:count]]
    guest.insert("usb0", run.master)
    for ident, target in zip(GANG, run.targets):
        guest.insert(ident, target)
    guest.start_program("rm -f %s; TAMSEL_DRIVE_A=%s TAMSEL_GANG=%s TAMSEL_LOG=%s tamsel A: %d"
                        % (GANG_LOG, guest.devices["usb0"], ",".join(run.devices), GANG_LOG, count))
    guest.wait_for(SOURCE_PROMPT)
    guest.type("\r")
    # One drive is asked for by its letter, several by their number.
    round_prompt = "in TARGET drive C" if count == 1 else "in the %d TARGET drives" % count
    guest.wait_for(round_prompt, [ERROR_BOX, TARGET_PROMPT], 300)
    started = time.time()
    guest.type("\r")
    # The choice menu comes once the round has ended, below its statistics.
    # Until then the drives' lines are watched: the row of each (the menu
    # covers the start of some when it comes) and whether all of them say
    # "writing" at once.
    labels = ["%s: %s" % (letter, device) for letter, device in zip("CDEF", run.devices)]
    row_of = {}
    run.together = False
    end = time.time() + 600
    while True:
        rows = guest.rows()
        shown = "\n".join(rows)
        if ERROR_BOX in shown:
            raise Failure("an error box in the round:\n" + shown)
        if CHOICE in shown:
            break
        writing = 0
        for at, row in enumerate(rows):
            for label in labels:
                if label in row:
                    row_of[label] = at
                    writing += "writing" in row
        run.together = run.together or writing == count
        if guest.ended() or time.time() > end:
            raise Failure("no choice menu after the round:\n" + shown)
        time.sleep(0.1)
    run.seconds = time.time() - started
    run.ended = {label: rows[at] for label, at in row_of.items()}
    shown = re.search(r"Round Time\s*:\s*(\d+) Seconds", shown)
    run.shown = int(shown.group(1)) if shown else -1
    guest.type("c")
    run.status = guest.wait_exit()
    with guest.lock:
        run.output = guest.raw[guest.exit_from:].decode(errors="replace")
    return run


def case_gang_four(guest, images):
    run = gang_run(guest, images, 4)
    expect_status(run.status, 0)
    for target in run.targets:
        same(target, run.master)
    reports = ["tamsel: 4 copies written, 0 verified, 0 incomplete."]
    reports += ["tamsel: %s: %s: 1 copy written, 0 verified, 0 incomplete." % (letter, device)
                for letter, device in zip("CDEF", run.devices)]
    for report in reports:
        if report not in run.output:
            raise Failure("the exit report lacks %r:\n%s" % (report, run.output[-800:]))
    # The four drives were written at the same time, and each drive's line
    # ends the round full and written.
    if not run.together:
        raise Failure("the four drives' lines never said \"writing\" at one time")
    for letter, device in zip("CDEF", run.devices):
        label = "%s: %s" % (letter, device)
        line = run.ended.get(label, "")
        if "100%" not in line or "written" not in line:
            raise Failure("the line of %s ends the round as %r" % (label, line))
    # One line of the log per drive, each naming its target and the master's
    # fingerprint, the copies numbered 1 to 4.
    output, _ = guest.shell("cat " + GANG_LOG)
    records = [json.loads(line) for line in output.splitlines() if line.startswith("{")]
    with open(run.master, "rb") as master:
        digest = hashlib.sha256(master.read()).hexdigest()
    got = sorted((r["target"], r["result"], r["sha256"]) for r in records)
    wanted = sorted((device, "written", digest) for device in run.devices)
    if got != wanted:
        raise Failure("the log holds %r, expected %r" % (got, wanted))
    copies = sorted(r["copy"] for r in records)
    if copies != [1, 2, 3, 4]:
        raise Failure("the log numbers the copies %r" % copies)


def case_gang_round_time(guest, images):
    one = gang_run(guest, images, 1)
    four = gang_run(guest, images, 4)
    for run in (one, four):
        expect_status(run.status, 0)
    ratio = four.seconds / one.seconds
    print("round of 1 copy: %.1f s (shown %d s); round of 4 copies: %.1f s (shown %d s); "
          "ratio %.2f" % (one.seconds, one.shown, four.seconds, four.shown, ratio), flush=True)
    # Without the drives' slowness a round is the emulator's own speed, and
    # the ratio says nothing of the program.
    floor = 0.8 * 1474560 / GANG_SPEED
    if one.seconds < floor:
        raise Failure("a round of one copy took %.1f s, less than %.0f s: the drives are not "
                      "held to a diskette's speed" % (one.seconds, floor))
    # Four drives written one after the other take about four times as long.
    if ratio > 1.5:
        raise Failure("a round of four copies took %.2f times as long as a round of one"
                      % ratio)


def case_gang_pairs(guest, images):
    for pair in range(int(os.environ.get("TAMSEL_MACHINE_ROUNDS", "5"))):
        # Which goes first alternates, so that a drift of the machine's load
        # falls on both alike.
        order = (4, 1) if pair % 2 == 0 else (1, 4)
        runs = {count: gang_run(guest, images, count) for count in order}
        for run in runs.values():
            expect_status(run.status, 0)
        print("gang-pair %.3f %.3f" % (runs[4].seconds, runs[1].seconds), flush=True)


ONLY = os.environ.get("TAMSEL_MACHINE_CASES", "").split()


def floppies_and_usb(usb_speed):
    """The drives of a group: a 1.44M and a 2.88M floppy drive and a USB
    disk, its transfers held to usb_speed bytes a second when set."""
    return lambda images: [
        Drive("floppy", "fd0", images.blank("start-fd0.img", 1440), unit=0),
        Drive("floppy288", "fd1", images.blank("start-fd1.img", 2880), unit=1),
        Drive("usb", "usb0", images.blank("start-usb0.img", 1440), bytes_per_second=usb_speed),
    ]


def gang_drives(images):
    """A USB disk for the source and the gang's USB disks."""
    return [Drive("usb", "usb0", images.blank("start-usb0.img", 1440))] + [
        Drive("usb", ident, images.blank("start-%s.img" % ident, 1440),
              bytes_per_second=GANG_SPEED) for ident in GANG]


GROUPS = {
    "drives": ([case_two_copies_floppy, case_720k_in_144_drive, case_288_drive, case_usb_verify,
                case_empty_drive, case_write_protected, case_mounted], floppies_and_usb(0)),
    # USB transfers held to about a diskette's speed, so that a write is
    # still going when the diskette is changed.
    "changes": ([case_floppy_changed, case_floppy_taken_out, case_usb_changed,
                 case_usb_taken_out], floppies_and_usb(150000)),
    "gang": ([case_gang_four, case_gang_round_time], gang_drives),
    "gang_bench": ([case_gang_pairs], gang_drives),
}


def main():
    work, group = sys.argv[1], sys.argv[2]
    cases, make_drives = GROUPS[group]
    images = Images(work)
    # Each drive starts with a blank diskette of its own.
    drives = make_drives(images)
    accel = os.environ.get("TAMSEL_MACHINE_ACCEL", "tcg")
    started = time.time()
    guest = Guest(work, os.path.join(work, "vmlinuz"), os.path.join(work, "initramfs.cpio.gz"),
                  drives, accel)
    failed = []
    try:
        print("booted in %.0f s" % (time.time() - started), flush=True)
        guest.usb_devices(sum(1 for d in drives if d.kind == "usb"), 120)
        for case in cases:
            if ONLY and case.__name__ not in ONLY:
                continue
            began = time.time()
            try:
                case(guest, images)
                print("passed %s (%.0f s)" % (case.__name__, time.time() - began), flush=True)
            except Exception:
                failed.append(case.__name__)
                print("FAILED %s:" % case.__name__, flush=True)
                traceback.print_exc()
                # What the program left running ends before the next case,
                # and its terminal is made as the shell had it.
                try:
                    guest.control_shell("kill -KILL $(pidof tamsel) 2>/dev/null; true")
                    guest.wait_exit(30)
                    guest.shell("stty sane -echo rows 25 cols 80", 30)
                except (Failure, ValueError):
                    pass
    finally:
        log = guest.kernel_log()
        guest.stop()
    if failed:
        print("the kernel's messages:\n" + "\n".join(log.splitlines()[-60:]))
        print("failed: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
