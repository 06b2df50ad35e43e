#!/usr/bin/env bash
# Shows Tamsel at work on diskette images: installs what is missing (as
# root; otherwise it names the packages and stops), builds the program, makes
# a 1.44M master image holding a few files and three blank formatted 1.44M
# images (the third for the DOITAGAIN run it suggests at the end), and starts the program making 2 copies in drive A:, which is fed
# with the master and then the two blanks, one at each "Insert" prompt.
#
#   scripts/demo.sh
#
# TAMSEL_BUILD_DIR (default build) is the build folder, TAMSEL_DEMO_DIR
# (default <build folder>/demo) the work folder for the images and the swap
# file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/packages.sh
ensure_packages cmake g++ make pkg-config libncurses-dev libssl-dev mtools

build=${TAMSEL_BUILD_DIR:-build}
[[ $build == /* ]] || build="$root/$build"
echo "== Building $build/tamsel =="
# A new build folder is made without the tests, which would need GoogleTest;
# one that exists keeps its settings.
testing=()
[[ -f $build/CMakeCache.txt ]] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B "$build" -DTAMSEL_BENCHMARKS=OFF "${testing[@]}" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tamsel

work=${TAMSEL_DEMO_DIR:-$build/demo}
mkdir -p "$work"
work=$(cd "$work" && pwd)
echo "== Making the diskette images in $work =="
rm -f "$work/master.img" "$work/copy1.img" "$work/copy2.img" "$work/blank.img" "$work/_Temp.%_%"
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
mkdir "$files/DOCS"
cp README.md "$files/README.TXT"
printf 'Tamsel demo master diskette, made %s\r\n' "$(date)" >"$files/HELLO.TXT"
head -c 200000 /dev/urandom >"$files/RANDOM.BIN"
cp "$files/HELLO.TXT" "$files/DOCS/NOTE.TXT"
mformat -C -f 1440 -v MASTER -i "$work/master.img" ::
mcopy -s -i "$work/master.img" "$files/README.TXT" "$files/HELLO.TXT" "$files/RANDOM.BIN" "$files/DOCS" ::
mformat -C -f 1440 -v BLANK1 -i "$work/copy1.img" ::
mformat -C -f 1440 -v BLANK2 -i "$work/copy2.img" ::
mformat -C -f 1440 -v BLANK3 -i "$work/blank.img" ::
echo "The master holds:"
mdir -i "$work/master.img" ::

echo
echo "== Starting tamsel A: 2 =="
echo "Drive A: holds master.img at the source prompt, then copy1.img and"
echo "copy2.img at the target prompts. Press Enter (Ok) at each prompt, and"
echo "choose \"Exit to Main Menu\" (C) at the end."
if [[ -t 0 && -t 1 ]]; then
  read -r -p "Press Enter to start... " _
fi
status=0
(cd "$work" && TAMSEL_DRIVE_A="$work/master.img:$work/copy1.img:$work/copy2.img" "$build/tamsel" A: 2) ||
  status=$?
echo "tamsel ended with exit status $status."
echo
echo "Compare the copies with the master:"
echo "  cmp \"$work/master.img\" \"$work/copy1.img\""
echo "  cmp \"$work/master.img\" \"$work/copy2.img\""
echo "(cmp prints nothing when they are byte for byte the same). A copy's files:"
echo "  mdir -i \"$work/copy1.img\" ::"
echo "The swap file _Temp.%_% in that folder still holds the master's image:"
echo "  cd \"$work\" && TAMSEL_DRIVE_A=blank.img \"$build/tamsel\" A: 1 DOITAGAIN"
echo "writes it onto blank.img, a blank formatted 1.44M image made above, without"
echo "the master."
echo
for copy in copy1 copy2; do
  if cmp -s "$work/master.img" "$work/$copy.img"; then
    echo "$copy.img: the same as master.img"
  else
    echo "$copy.img: differs from master.img (not written, or the run ended early)"
  fi
done
exit "$status"
