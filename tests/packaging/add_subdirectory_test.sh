#!/usr/bin/env bash
# Builds a small outer project that takes this tree in with add_subdirectory,
# as a program that only wants Tamsel's libraries does. The outer project
# turns on its own tests (include(CTest)) and has no GoogleTest: Tamsel must
# still configure, register none of its own tests there, and give a
# tamsel_text that the outer program links and runs.
#   add_subdirectory_test.sh <source directory> <C++ compiler>
set -euo pipefail
source_dir=${1:?usage: add_subdirectory_test.sh <source directory> <C++ compiler>}
compiler=${2:?usage: add_subdirectory_test.sh <source directory> <C++ compiler>}
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-outer.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "add_subdirectory: $*" >&2; exit 1; }

mkdir -p "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
include(CTest)
add_subdirectory("$source_dir" tamsel)
add_executable(outer main.cpp)
target_link_libraries(outer PRIVATE tamsel_text)
CMAKE
cat >"$work/outer/main.cpp" <<'CPP'
#include <cstdio>

#include "text/conversions.h"

int main() {
  std::printf("%s|%s\n", tamsel::NumberToText(-40961).c_str(),
              tamsel::NumberToText(int32_t{tamsel::TextToNumber("$7FFF")}).c_str());
  return 0;
}
CPP

cmake -S "$work/outer" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the outer project could not configure"; }
cmake --build "$work/build" --target outer -j "$(nproc 2>/dev/null || echo 2)" \
  >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "the outer program did not build"; }

registered=$(cd "$work/build" && ctest -N | sed -n 's/^Total Tests: //p')
[[ $registered == 0 ]] || fail "Tamsel registered $registered tests in the outer project"
answer=$("$work/build/outer") || fail "the outer program does not run"
[[ $answer == '-40961|32767' ]] || fail "the outer program printed '$answer'"
echo "an outer project built and ran a program on tamsel_text: $answer"
