#!/usr/bin/env bash
# Builds examples/hello the two ways another project gets the library and
# runs it in tmux (80 x 25): the message box is answered by Enter, the pick
# menu once by its hot key and once by a double click of the mouse, and the
# program must print the item picked. Installed, it is also built with the
# flags of the pkg-config file alone and answered by key.
#   example_test.sh installed <build directory> <C++ compiler>
#     installs the build into a fresh prefix and builds the example there
#     with find_package(TamselUi);
#   example_test.sh add_subdirectory <source directory> <C++ compiler>
#     builds the example in an outer project that takes the source tree in.
# Exit status 77 (skipped) when tmux is missing.
set -euo pipefail
usage="usage: example_test.sh installed|add_subdirectory <build or source directory> <C++ compiler>"
mode=${1:?$usage}
tree=${2:?$usage}
compiler=${3:?$usage}
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
export LC_ALL=C.UTF-8 # the column of a captured text counts characters
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-example.XXXXXX")
socket="tamsel-example-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

fail() {
  echo "example ($mode): $*" >&2
  tm capture-pane -p -t e >&2 2>/dev/null || true
  exit 1
}

case $mode in
  installed)
    cmake --install "$tree" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; fail "cmake --install failed"; }
    source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$tree/CMakeCache.txt")
    cmake -S "$source_dir/examples/hello" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" \
      -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" 2>&1 ||
      { cat "$work/configure.log"; fail "the example could not configure on the installed package"; }
    ;;
  add_subdirectory)
    mkdir -p "$work/outer"
    cat >"$work/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
add_subdirectory("$tree" tamsel)
add_subdirectory("$tree/examples/hello" hello)
CMAKE
    cmake -S "$work/outer" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      >"$work/configure.log" 2>&1 ||
      { cat "$work/configure.log"; fail "the outer project could not configure"; }
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
cmake --build "$work/build" --target hello -j "$(nproc 2>/dev/null || echo 2)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "the example did not build"; }
hello=$(find "$work/build" -name hello -type f -perm -u+x -print -quit)
[[ -n $hello ]] || fail "no hello program in the build"

screen() { tm capture-pane -p -t e 2>/dev/null; }
# Waits until the screen shows (or, with "gone", no longer shows) the text.
wait_screen() {
  local text=$1 want=${2:-shown} end=$((SECONDS + 20))
  while ((SECONDS < end)); do
    # The whole capture first: grep -q ending early must not fail the pipe.
    if grep -qF -- "$text" <<<"$(screen)"; then [[ $want == shown ]] && return 0
    else [[ $want == gone ]] && return 0; fi
    sleep 0.1
  done
  fail "'$text' not $want on the screen"
}

# Runs the example, answers the message box with Enter and the menu with
# the given answer (a key, or "click <item>"), and checks what it printed.
run() {
  local answer=$1 expected=$2 run=$3
  rm -f "$work/out" "$work/status"
  # A tmux server of its own for each run: a server just killed may still be
  # going away when the next one is asked for on the same socket.
  socket="tamsel-example-$$-$run"
  tm new-session -d -s e -x 80 -y 25 "'$hello' >'$work/out'; echo \$? >'$work/status'; sleep 60"
  wait_screen "This is the Tamsel UI library."
  tm send-keys -t e Enter
  wait_screen "This is the Tamsel UI library." gone
  wait_screen "Pick a fruit"
  if [[ $answer == click\ * ]]; then
    local item=${answer#click } line row column
    line=$(grep -nF -m 1 -- "$item" <<<"$(screen)") || fail "no $item in the menu"
    row=${line%%:*}
    line=${line#*:}
    line=${line%%"$item"*}
    column=$((${#line} + 1))
    # A double click: both clicks in one write, so that a busy machine
    # cannot stretch the time between them past a double click's.
    local click=$'\e[<0;'"$column;$row"'M'$'\e[<0;'"$column;$row"'m'
    tm send-keys -t e -l "$click$click"
  else
    tm send-keys -t e "$answer"
  fi
  local end=$((SECONDS + 20))
  until [[ -s $work/status ]]; do
    ((SECONDS < end)) || fail "run $run: the example did not end"
    sleep 0.1
  done
  [[ $(cat "$work/status") == 0 ]] || fail "run $run: exit status $(cat "$work/status")"
  [[ $(cat "$work/out") == "$expected" ]] || fail "run $run: printed '$(cat "$work/out")', not '$expected'"
  tm kill-server >/dev/null 2>&1 || true
}
run b "picked Banana" 1
run "click Cherry" "picked Cherry" 2

# Installed, the pkg-config file alone builds it as well.
if [[ $mode == installed ]]; then
  pc=$(find "$work/prefix" -name tamsel-ui.pc -print -quit)
  [[ -n $pc ]] || fail "no tamsel-ui.pc installed"
  flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs tamsel-ui) ||
    fail "pkg-config does not read tamsel-ui.pc"
  # shellcheck disable=SC2086 # the flags are words
  "$compiler" -std=c++20 -o "$work/hello-pc" "$source_dir/examples/hello/main.cpp" $flags \
    >"$work/pc.log" 2>&1 || { cat "$work/pc.log"; fail "the example did not build with pkg-config"; }
  hello=$work/hello-pc
  run a "picked Apple" 3
fi
echo "example ($mode): built, picked Banana by key and Cherry by mouse${pc:+, and Apple built by pkg-config}"
