#!/usr/bin/env bash
# One group of the machine cases (see machine_test.py): builds the guest's
# kernel and initramfs around the program, boots it under QEMU and drives
# the program on the kernel's floppy and USB mass-storage drivers.
#
#   run.sh <tamsel binary> <work folder> <group>
#
# Exit status 0 passed, 1 failed, 77 skipped: only where this machine cannot
# run QEMU at all (not installed, or it cannot start a guest).
set -euo pipefail
BIN=${1:?binary}
WORK=$(realpath -m "${2:?work folder}")/$3
GROUP=$3
HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
export PATH="$PATH:/usr/sbin:/sbin"  # mkfs.fat, depmod

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed"
# A guest that starts and waits, halted, until it is ended after 3 seconds.
status=0
timeout 3 qemu-system-x86_64 -machine pc -accel tcg -nodefaults -display none -S \
  -monitor none -serial none </dev/null >/dev/null 2>&1 || status=$?
((status == 124)) || skip "qemu-system-x86_64 cannot start a guest here (status $status)"

for tool in busybox cpio depmod modprobe mformat mcopy mkfs.fat apt-get dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "not installed: $tool (scripts/test.sh installs it)"; exit 1; }
done
/usr/bin/python3 -c 'import pyte' 2>/dev/null || { echo "not installed: python3-pyte"; exit 1; }

mkdir -p "$WORK"
"$HERE/build_initramfs.sh" "$BIN" "$WORK" >/dev/null
exec /usr/bin/python3 "$HERE/machine_test.py" "$WORK" "$GROUP"
