#!/usr/bin/env bash
# Every backticked name in a document that looks like a function or a type
# (a word with a capital and a small letter, such as WriteAt, MenuRecord or
# box::Single; a call's parentheses are left off) must appear as a whole word
# in the sources under <source root>/src, or in tests/support for the
# in-memory platform that the document takes as its worked example. File
# names and paths are not names.
# Each missing name is listed; the status is 1 when there is one.
set -euo pipefail
root=${1:?usage: doc_names.sh <source root> <document>}
document=${2:?usage: doc_names.sh <source root> <document>}

missing=0
# Inline code spans only: the fenced examples are left out.
names=$(awk '/^```/ { fenced = !fenced; next } !fenced' "$document" |
  grep -o '`[^`]*`' | tr -d '`' |
  grep -E '^[A-Za-z_][A-Za-z0-9_:]*(\(\))?$' | sed 's/()$//; s/.*:://' |
  grep -E '[A-Z]' | grep -E '[a-z]' | grep -vE '^tamsel_|^test_' | sort -u)
[[ -n $names ]] || { echo "$document: no names found" >&2; exit 1; }
for name in $names; do
  grep -rqw --include='*.h' --include='*.cpp' -- "$name" "$root/src" "$root/tests/support" || {
    echo "$document: \`$name\` is not in src/ (nor in tests/support/)" >&2
    missing=$((missing + 1))
  }
done
((missing == 0))
