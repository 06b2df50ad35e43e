#!/usr/bin/env bash
# Builds the Debian package from the given build directory and checks it as
# Debian's own packages are checked: the package holds the program, the
# compressed manual page, the copyright and the changelog; its program is
# hardened as Debian's build flags make one (a position independent
# executable, relocations read-only and bound at start, stack canaries and
# the fortified C library calls) and stripped of its symbols and debug
# sections; and lintian, showing information tags too, reports nothing but
# what packaging/lintian-overrides accepts (with its reason).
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
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || fail "cpack made no .deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tamsel ./usr/share/man/man1/tamsel.1.gz ./usr/share/doc/tamsel/copyright \
            ./usr/share/doc/tamsel/changelog.gz ./usr/share/lintian/overrides/tamsel; do
  grep -qF " $path" <<<"$contents" || problem "the package lacks $path"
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
report=$(lintian --info --display-info --tag-display-limit 0 "$deb" 2>&1 |
  grep -v "running with root privileges" || true)
echo "$report"
tags=$(grep -E '^[EWI]: ' <<<"$report" || true)
[[ -z $tags ]] || problem "lintian reports tags:"$'\n'"$tags"

((failures == 0)) || exit 1
echo "package $(basename "$deb"): hardened, stripped, and no lintian tag down to the information level"
