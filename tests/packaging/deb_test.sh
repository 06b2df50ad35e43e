#!/usr/bin/env bash
# Builds the Debian package from the given build directory and checks it as
# Debian's policy has it: lintian reports no error, and the package holds the
# program, the compressed manual page, the copyright and the changelog.
# Exit status 77 (skipped) when cpack's DEB generator or lintian is missing.
set -euo pipefail
build=${1:?usage: deb_test.sh <build directory>}
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed: skipped"; exit 77; }
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT

fail() { echo "deb test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || fail "cpack made no .deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tamsel ./usr/share/man/man1/tamsel.1.gz ./usr/share/doc/tamsel/copyright \
            ./usr/share/doc/tamsel/changelog.gz; do
  grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done

report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true)
if grep -q "^E: " <<<"$report"; then
  echo "$report"
  fail "lintian reports errors"
fi
echo "$report"
echo "package $(basename "$deb") passes lintian without errors"
