#!/usr/bin/env bash
# The operating-system fence at link level: the includes alone miss a call
# (std::getenv comes with <cstdlib>, a file stream with <fstream>), the
# objects do not. Every symbol that the checked library or object uses
# without defining it must be defined by one of the given libraries (its own
# subsystem's and those below it) or be on the allow-list
# (undefined_symbols.allow beside this script).
# Usage: undefined_symbols.sh <subsystem> <library or object> [library]...
# Every breach is listed with its object file; the status is 1 when there is one.
set -euo pipefail
subsystem=${1:?usage: undefined_symbols.sh <subsystem> <library or object> [library]...}
checked=${2:?usage: undefined_symbols.sh <subsystem> <library or object> [library]...}
shift 2
allow_list="$(dirname "$0")/undefined_symbols.allow"

# The allow-list's lines for every subsystem and for this one, as one
# expression that must match a whole name.
patterns=()
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  if [[ $line =~ ^\[([a-z_]+)\]\ (.*)$ ]]; then
    [[ ${BASH_REMATCH[1]} == "$subsystem" ]] && patterns+=("${BASH_REMATCH[2]}")
  else
    patterns+=("$line")
  fi
done <"$allow_list"
allowed="^($(IFS='|' && echo "${patterns[*]}"))\$"

# What the given libraries define; an archive's member names end in ":".
defined=$(nm --defined-only --format=just-symbols "$checked" "$@" 2>/dev/null | grep -v ':$' | sort -u)

# "<object> <symbol>" for each use of a symbol defined by none of them.
uses=$(nm -u -A "$checked" 2>/dev/null | awk '{ sub(/:$/, "", $1); print $1, $NF }' |
       awk 'NR == FNR { known[$0] = 1; next } !($2 in known)' <(echo "$defined") - | sort -u)

breaches=0
while read -r object symbol; do
  [[ -n $symbol ]] || continue
  name=$(c++filt "$symbol")
  [[ $name =~ $allowed ]] && continue
  if [[ $symbol == *6tamsel* ]]; then
    echo "$object: uses $name, which neither $subsystem nor a subsystem below it defines" >&2
  else
    echo "$object: uses $name, which is not allowed above src/linux" >&2
  fi
  breaches=$((breaches + 1))
done <<<"$uses"

if ((breaches > 0)); then
  echo "undefined symbols of $subsystem: $breaches breach(es)" >&2
  exit 1
fi
echo "undefined symbols of $subsystem: each is its own, of a subsystem below, or allowed"
