#!/usr/bin/env bash
# Checks the includes of the sources under <source root>/src:
# - only src/linux reaches the operating system: no other file includes a
#   header of the system or of the terminal library (unistd.h, fcntl.h,
#   sys/..., termios.h, signal.h, ncurses, linux/... and the like), nor
#   <filesystem> or <csignal>, which reach it as well;
# - calls go downward only: a subsystem includes its own headers and those
#   of the subsystems below it. From the bottom: text and system (side by
#   side, neither includes the other), keyboard, screen, windows, menus,
#   app. The Linux platform stands beside them on text and system and is
#   included only by the file that holds main().
# Every breach is listed as file:line; the status is 1 when there is one.
set -euo pipefail
root=${1:?usage: include_order.sh <source root>}
cd "$root/src"

# Headers that belong to the operating system or to the terminal library.
os_header='^(unistd\.h|fcntl\.h|sys/.*|termios\.h|termio\.h|signal\.h|csignal|poll\.h|dirent\.h|time\.h|n?curses.*|term\.h|ncursesw/.*|linux/.*|asm/.*|pthread\.h|dlfcn\.h|pwd\.h|grp\.h|sched\.h|semaphore\.h|spawn\.h|glob\.h|fnmatch\.h|libgen\.h|syslog\.h|utime\.h|mntent\.h|netdb\.h|netinet/.*|arpa/.*|filesystem)$'

# The level of each subsystem; a file may include its own subsystem and any
# of a lower level.
declare -A level=([text]=0 [system]=0 [keyboard]=1 [screen]=2 [windows]=3 [menus]=4 [app]=5)

breaches=0
breach() {
  echo "$1: $2" >&2
  breaches=$((breaches + 1))
}

main_files=$(grep -lE '^[[:space:]]*int[[:space:]]+main[[:space:]]*\(' -r . --include='*.cpp' || true)

while IFS= read -r -d '' file; do
  file=${file#./}
  subsystem=${file%%/*}
  is_main=0
  for m in $main_files; do [[ ${m#./} == "$file" ]] && is_main=1; done
  line_number=0
  while IFS= read -r line; do
    line_number=$((line_number + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
    header=${BASH_REMATCH[1]}
    where="src/$file:$line_number"
    if [[ ! -f $header ]]; then  # not one of ours
      [[ $subsystem != linux && $header =~ $os_header ]] &&
        breach "$where" "includes the operating-system header <$header>; only src/linux may"
      continue
    fi
    target=${header%%/*}
    [[ $target == "$subsystem" ]] && continue
    if [[ $target == linux ]]; then
      ((is_main)) || breach "$where" "includes $header; only main() uses the Linux platform"
      continue
    fi
    if [[ $subsystem == linux ]]; then
      [[ $target == system || $target == text ]] ||
        breach "$where" "includes $header; the Linux platform stands on text and system only"
      continue
    fi
    if [[ -z ${level[$subsystem]:-} || -z ${level[$target]:-} ]]; then
      breach "$where" "includes $header across subsystems of no known order"
    elif ((level[$target] >= level[$subsystem])); then
      breach "$where" "includes $header, which is not below $subsystem"
    fi
  done <"$file"
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

if ((breaches > 0)); then
  echo "include order: $breaches breach(es)" >&2
  exit 1
fi
echo "include order: every include of src/ keeps to its place"
