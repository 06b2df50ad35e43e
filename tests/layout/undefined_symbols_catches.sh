#!/usr/bin/env bash
# The check of undefined symbols must catch what it is there for: a copy of
# src/screen/boxes.cpp is compiled with the project's own command for that
# file (from compile_commands.json), once as it is, which the check must
# pass, and once with calls planted in it (an environment variable, a file
# stream, a function of a subsystem above), each of which the check must
# name.
set -euo pipefail
build=${1:?usage: undefined_symbols_catches.sh <build dir> <source root> <library>...}
root=${2:?usage: undefined_symbols_catches.sh <build dir> <source root> <library>...}
shift 2
check="$(dirname "$0")/undefined_symbols.sh"
source_file="$root/src/screen/boxes.cpp"
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-symbols.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The project's command for the file, its JSON escapes undone, writing the
# object into the work folder and no dependency file into the build.
command=$(grep -F "\"command\": " "$build/compile_commands.json" | grep -F -- "-c $source_file\"" | head -n 1 |
          sed -e 's/^ *"command": "//' -e 's/",\{0,1\}$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g' \
              -e 's/ -MD -MT [^ ]* -MF [^ ]*//')
[[ -n $command ]] || { echo "no compile command for $source_file in $build" >&2; exit 1; }
command="${command% -o *} -o $work/planted.o -c $work/boxes.cpp"
directory=$(grep -F -B1 -- "-c $source_file\"" "$build/compile_commands.json" | head -n 1 |
            sed -e 's/^ *"directory": "//' -e 's/",$//')

# The planted lines, and the name the check must show for each.
planted=(
  'namespace tamsel { const char* PlantedHome() { return std::getenv("HOME"); } }|getenv'
  'namespace tamsel { void PlantedWrite() { std::ofstream out("x"); out << 1; } }|std::basic_ofstream'
  'namespace tamsel { void ReadSource(); void PlantedCall() { ReadSource(); } }|tamsel::ReadSource()'
)

# Compiles the copy of the file with the given lines added and runs the
# check on its object: "allowed" or "breach", the check's words in $output.
check_with() {
  cp "$source_file" "$work/boxes.cpp"
  printf '%s\n' "$@" >>"$work/boxes.cpp"
  if ! (cd "${directory:-$build}" && eval "$command") >"$work/compile.txt" 2>&1; then
    echo "the copy of $source_file does not compile:" >&2
    cat "$work/compile.txt" >&2
    exit 1
  fi
  if output=$("$check" screen "$work/planted.o" "${libraries[@]}" 2>&1); then
    result=allowed
  else
    result=breach
  fi
}
libraries=("$@")

failed=0
check_with
if [[ $result != allowed ]]; then
  echo "the check finds a breach in $source_file as it is:" >&2
  echo "$output" >&2
  failed=1
fi

lines=('#include <cstdlib>' '#include <fstream>')
for entry in "${planted[@]}"; do lines+=("${entry%|*}"); done
check_with "${lines[@]}"
for entry in "${planted[@]}"; do
  if [[ $result != breach || $output != *"planted.o: uses ${entry##*|}"* ]]; then
    echo "the check does not name ${entry##*|} planted as: ${entry%|*}" >&2
    echo "$output" >&2
    failed=1
  fi
done
exit $failed
