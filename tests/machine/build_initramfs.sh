#!/usr/bin/env bash
# Builds what the emulated PC boots: Debian's kernel (taken from its package,
# never installed on this machine) and an initramfs of busybox, the program
# with the libraries it links, the terminal description it needs and the
# kernel's modules for the floppy drive and USB mass storage.
#
#   build_initramfs.sh <tamsel binary> <work folder>
# Leaves <work>/vmlinuz and <work>/initramfs.cpio.gz.
set -euo pipefail
BIN=$(realpath "${1:?binary}")
WORK=$(realpath -m "${2:?work folder}")
HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
mkdir -p "$WORK"
cd "$WORK"

# The kernel package named by linux-image-amd64, unpacked once per work folder.
if [[ ! -f kernel/.unpacked ]]; then
  rm -rf kernel debs && mkdir -p kernel debs
  image=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
  [[ -n $image ]] || { echo "no kernel package named by linux-image-amd64" >&2; exit 1; }
  (cd debs && apt-get download -q "$image" >/dev/null 2>&1) || { echo "could not download $image" >&2; exit 1; }
  dpkg-deb -x debs/*.deb kernel
  touch kernel/.unpacked
fi
version=$(ls kernel/lib/modules | head -n 1)
cp "kernel/boot/vmlinuz-$version" vmlinuz
depmod -b kernel "$version"

root=$WORK/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules,lib,lib64,etc}
cp /bin/busybox "$root/bin/busybox"
cp "$HERE/guest_init" "$root/init"
chmod 755 "$root/init"
cp "$BIN" "$root/bin/tamsel"

# The program's libraries, at the paths the dynamic loader looks them up by.
ldd "$BIN" | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}' | while read -r lib; do
  [[ -f $lib ]] || continue
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done
for terminfo in /lib/terminfo/x/xterm /usr/share/terminfo/x/xterm; do
  if [[ -f $terminfo ]]; then
    mkdir -p "$root/usr/share/terminfo/x"
    cp -L "$terminfo" "$root/usr/share/terminfo/x/xterm"
    break
  fi
done

# The drivers and every module they need, in the order they load; vfat to
# mount a diskette, as the system would.
: >"$root/modules/order"
for module in floppy sd_mod usb-storage xhci-pci vfat nls_cp437 nls_ascii nls_utf8 nls_iso8859-1; do
  modprobe -d kernel -S "$version" --show-depends "$module" 2>/dev/null | awk '$1 == "insmod" {print $2}'
done | awk '!seen[$0]++' | while read -r path; do
  name=$(basename "$path")
  cp "$path" "$root/modules/$name"
  echo "$name" >>"$root/modules/order"
done

(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >initramfs.cpio.gz
