#!/usr/bin/env bash
# Installs the build in the given directory into a fresh prefix and checks
# that the program and its manual page land where users look for them, and
# that the program runs and the page is well-formed troff that man (or
# groff) can render.
set -euo pipefail
build=${1:?usage: install_test.sh <build directory> <version>}
version=${2:?usage: install_test.sh <build directory> <version>}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

[[ -x $prefix/bin/tamsel ]] || fail "bin/tamsel missing or not executable"
# The installed program runs and is the version the package says it is.
answer=$("$prefix/bin/tamsel" --version) || fail "bin/tamsel --version failed"
[[ $answer == "tamsel $version" ]] || fail "bin/tamsel --version says '$answer', not 'tamsel $version'"

page=$prefix/share/man/man1/tamsel.1.gz
[[ -f $page ]] || fail "share/man/man1/tamsel.1.gz missing"
for doc in copyright changelog.gz; do
  [[ -f $prefix/share/doc/tamsel/$doc ]] || fail "share/doc/tamsel/$doc missing"
done
source=$(mktemp "${TMPDIR:-/tmp}/tamsel-page.XXXXXX")
trap 'rm -rf "$prefix" "$source"' EXIT
gzip -dc "$page" >"$source" || fail "the manual page is not gzip-compressed"

# The page must carry its header and every section a user looks for.
grep -q "^\.TH TAMSEL 1 .*\"Tamsel $version\"" "$source" || fail "no .TH header naming Tamsel $version"
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT KEYS FILES "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\?$section\"\?\$" "$source" || fail "section $section missing"
done

# Rendered, it must name the drive variables, the switches and the swap file.
if command -v man >/dev/null 2>&1; then
  text=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man cannot read the page"
elif command -v groff >/dev/null 2>&1; then
  text=$(groff -man -Tutf8 "$source" 2>&1) || fail "groff cannot read the page"
else
  text=$(cat "$source")
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -Tutf8 -ww -z "$source" 2>&1)
  [[ -z $warnings ]] || fail "groff warns: $warnings"
fi
plain=$(printf '%s\n' "$text" | sed 's/.\x08//g; s/\xe2\x80\x90//g')
for word in TAMSEL_DRIVE_A TAMSEL_DRIVE_B SOUNDON=NO OVERWRITE=YES DOITAGAIN _Temp.%_% WQ.INI /dev/fd0; do
  printf '%s\n' "$plain" | tr -d '\n ' | grep -qF -- "${word}" || fail "rendered page lacks $word"
done
echo "installed bin/tamsel, share/man/man1/tamsel.1.gz and share/doc/tamsel under $prefix"
