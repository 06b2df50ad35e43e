#!/usr/bin/env bash
# The scripts install Debian packages by names that every Debian release
# has: the clang runtime package is the one of the clang that is installed,
# read from its version when the script runs, and no script names a
# compiler's version of its own.
#   script_packages_test.sh <source directory>
set -uo pipefail
source_dir=${1:?usage: script_packages_test.sh <source directory>}
fake=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-packages.XXXXXX")
trap 'rm -rf "$fake"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# clang_runtime_package with a clang that prints the given first line.
runtime_for() {
  printf '#!/bin/sh\necho "%s"\necho "Target: x86_64-pc-linux-gnu"\n' "$1" >"$fake/clang"
  chmod +x "$fake/clang"
  PATH="$fake:$PATH" bash -c 'source "$1/scripts/packages.sh" && clang_runtime_package' _ "$source_dir" 2>/dev/null
}

# The first line of `clang --version` | the package.
while IFS='|' read -r line expected; do
  answer=$(runtime_for "$line")
  [[ $answer == "$expected" ]] || fail "clang printing '$line' gives '$answer', expected '$expected'"
done <<'CASES'
Debian clang version 14.0.6|libclang-rt-14-dev
Debian clang version 19.1.7 (3+b1)|libclang-rt-19-dev
Ubuntu clang version 18.1.3 (1ubuntu1)|libclang-rt-18-dev
clang version 21.1.0|libclang-rt-21-dev
CASES

# A clang whose version cannot be read is an error, not a made-up name.
if answer=$(runtime_for "gcc (Debian 12.2.0-14) 12.2.0"); then
  fail "an unreadable version gave '$answer' and no error"
fi

# No script installs a package named after one compiler version.
versioned=$(grep -nE 'ensure_packages|apt-get install' "$source_dir"/scripts/*.sh "$source_dir"/fuzz/*.sh \
  "$source_dir"/.ci/* 2>/dev/null | grep -E '(clang|llvm|gcc|g\+\+)[a-z-]*-[0-9]+')
[[ -z $versioned ]] || fail "a script names a compiler version: $versioned"

((failures == 0)) || exit 1
echo "package names of the scripts follow the installed compiler"
