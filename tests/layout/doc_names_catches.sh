#!/usr/bin/env bash
# The document check fails on a name that is not in the sources: a copy of
# the page with one planted must be refused, and the page itself accepted.
set -euo pipefail
root=${1:?usage: doc_names_catches.sh <source root> <document>}
document=${2:?usage: doc_names_catches.sh <source root> <document>}
here=$(dirname "$0")
planted=$(mktemp)
trap 'rm -f "$planted"' EXIT
{ cat "$document"; echo 'Call `OpenWindoww` to open one.'; } >"$planted"
"$here/doc_names.sh" "$root" "$document"
if "$here/doc_names.sh" "$root" "$planted" 2>/dev/null; then
  echo "a planted wrong name went unnoticed" >&2
  exit 1
fi
