#!/usr/bin/env bash
# Builds the Debian packages from the given build directory and checks them
# as Debian's own packages are checked: tamsel holds the program, the
# compressed manual page, the copyright and the changelog, and
# libtamsel-ui-dev the library's headers, static libraries, CMake package,
# pkg-config file and example, with no program of the duplicator and no
# header of it; its program is
# hardened as Debian's build flags make one (a position independent
# executable, relocations read-only and bound at start, stack canaries and
# the fortified C library calls) and stripped of its symbols and debug
# sections; and lintian, showing information tags too, reports nothing on
# either but what packaging/lintian-overrides accepts (with its reason).
# Exit status 77 (skipped) when dpkg-deb is missing, or lintian is and the
# checks before it passed.
set -euo pipefail
build=${1:?usage: deb_test.sh <build directory>}
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT

failures=0
fail() { echo "deb test: $*" >&2; exit 1; }
problem() { echo "deb test: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(compgen -G "$out/tamsel_*.deb" | head -n 1 || true)
[[ -n $deb ]] || fail "cpack made no tamsel_*.deb"
dev=$(compgen -G "$out/libtamsel-ui-dev_*.deb" | head -n 1 || true)
[[ -n $dev ]] || fail "cpack made no libtamsel-ui-dev_*.deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tamsel ./usr/share/man/man1/tamsel.1.gz ./usr/share/doc/tamsel/copyright \
            ./usr/share/doc/tamsel/changelog.gz ./usr/share/lintian/overrides/tamsel; do
  grep -qF " $path" <<<"$contents" || problem "the package lacks $path"
done

grep -qF "include/tamsel" <<<"$contents" && problem "the program's package holds the library's headers"

# The library's package: what another program builds with, and nothing of
# the duplicator (its digest, its program, its manual page).
dev_contents=$(dpkg-deb -c "$dev")
for path in include/tamsel/menus/menus.h include/tamsel/windows/message_box.h \
            include/tamsel/linux/linux_platform.h include/tamsel/system/platform.h \
            libtamsel_menus.a libtamsel_system.a libtamsel_linux.a \
            cmake/TamselUi/TamselUiConfig.cmake pkgconfig/tamsel-ui.pc \
            ./usr/share/doc/libtamsel-ui-dev/copyright ./usr/share/doc/libtamsel-ui-dev/changelog.gz \
            ./usr/share/doc/libtamsel-ui-dev/examples/hello/main.cpp \
            ./usr/share/doc/libtamsel-ui-dev/examples/hello/CMakeLists.txt; do
  grep -qF "$path" <<<"$dev_contents" || problem "libtamsel-ui-dev lacks $path"
done
for path in include/tamsel/app/ libtamsel_app.a bin/tamsel man1/tamsel.1.gz; do
  ! grep -qF "$path" <<<"$dev_contents" || problem "libtamsel-ui-dev holds the duplicator's $path"
done

# The program as the package holds it.
dpkg-deb -x "$deb" "$out/root"
program=$out/root/usr/bin/tamsel
[[ -f $program ]] || fail "no usr/bin/tamsel to check"
header=$(readelf -hW "$program")
dynamic=$(readelf -dW "$program")
segments=$(readelf -lW "$program")
sections=$(readelf -SW "$program")
imports=$(readelf --dyn-syms -W "$program")
grep -qE 'Type: +DYN' <<<"$header" || problem "not a position independent executable: $(grep Type: <<<"$header")"
grep -qE '\(FLAGS_1\).*PIE' <<<"$dynamic" || problem "FLAGS_1 lacks PIE"
grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || problem "not linked with -z now (no BIND_NOW)"
grep -qE '^ +GNU_RELRO ' <<<"$segments" || problem "no GNU_RELRO segment (-z relro)"
grep -qE ' __stack_chk_fail(@|$)' <<<"$imports" || problem "no stack protector (__stack_chk_fail is not used)"
grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$imports" || problem "no fortified C library call (__*_chk)"
if grep -qE ' \.debug_| \.zdebug_' <<<"$sections"; then
  problem "debug sections in the packaged program: $(grep -oE '\.z?debug_[a-z_]+' <<<"$sections" | tr '\n' ' ')"
fi
! grep -qE ' \.symtab ' <<<"$sections" || problem "the packaged program is not stripped (.symtab)"

if ! command -v lintian >/dev/null 2>&1; then
  ((failures == 0)) || exit 1
  echo "lintian is not installed: skipped"
  exit 77
fi
# Every tag down to the information level; overridden tags are not shown.
report=$(lintian --info --display-info --tag-display-limit 0 "$deb" "$dev" 2>&1 |
  grep -v "running with root privileges" || true)
echo "$report"
tags=$(grep -E '^[EWI]: ' <<<"$report" || true)
[[ -z $tags ]] || problem "lintian reports tags:"$'\n'"$tags"

((failures == 0)) || exit 1
echo "packages $(basename "$deb") (hardened, stripped) and $(basename "$dev"): no lintian tag down to the information level"
