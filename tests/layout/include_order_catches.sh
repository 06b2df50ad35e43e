#!/usr/bin/env bash
# The include check must catch what it is there for: each case adds one
# include to a copy of src/ and runs the check on the copy, which must fail
# on a breach (naming the file) and pass on an allowed include.
set -euo pipefail
root=${1:?usage: include_order_catches.sh <source root>}
check="$root/tests/layout/include_order.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-includes.XXXXXX")
trap 'rm -rf "$work"' EXIT

# file | added line | expected: breach or allowed
cases=(
  'system/utilities.cpp|#include <unistd.h>|breach'
  'screen/screen.cpp|#include <sys/ioctl.h>|breach'
  'app/settings.cpp|#include <filesystem>|breach'
  'text/strings.cpp|#include <ncurses.h>|breach'
  'windows/popups.cpp|#include <time.h>|breach'
  'keyboard/keys.cpp|#include <signal.h>|breach'
  'keyboard/keys.cpp|#include "screen/screen.h"|breach'
  'system/utilities.cpp|#include "text/strings.h"|breach'
  'app/settings.cpp|#include "linux/linux_system.h"|breach'
  'linux/drives.cpp|#include "screen/screen.h"|breach'
  'menus/menus.cpp|  #  include "app/state.h"|breach'
  'linux/drives.cpp|#include <termios.h>|allowed'
  'app/settings.cpp|#include <ctime>|allowed'
  'windows/popups.cpp|#include "screen/screen.h"|allowed'
  'app/main.cpp|#include "linux/drives.h"|allowed'
)

failed=0
for entry in '' "${cases[@]}"; do
  rm -rf "$work/tree" && mkdir -p "$work/tree/tests/layout"
  cp -r "$root/src" "$work/tree/src"
  expected=allowed
  if [[ -n $entry ]]; then
    IFS='|' read -r file line expected <<<"$entry"
    [[ -f $work/tree/src/$file ]] || { echo "no file src/$file for the case '$line'" >&2; failed=1; continue; }
    printf '%s\n' "$line" >>"$work/tree/src/$file"
  fi
  if output=$("$check" "$work/tree" 2>&1); then got=allowed; else got=breach; fi
  if [[ $got != "$expected" ]]; then
    echo "src/${file:-} with '${line:-nothing added}': expected $expected, the check says $got" >&2
    echo "$output" >&2
    failed=1
  elif [[ $got == breach && $output != *"src/$file:"* ]]; then
    echo "src/$file with '$line': the breach does not name the file" >&2
    failed=1
  fi
done
exit $failed
