#!/usr/bin/env bash
# Configures and builds the program in a fresh build directory the way a
# user without the test and benchmark libraries does: BUILD_TESTING=OFF and
# TAMSEL_BENCHMARKS=OFF, with GoogleTest and Google Benchmark made
# unfindable even where they are installed. The build must give a program
# that runs, and nothing that needs either library.
#   build_without_tests.sh <source directory> <C++ compiler>
set -euo pipefail
source_dir=${1:?usage: build_without_tests.sh <source directory> <C++ compiler>}
compiler=${2:?usage: build_without_tests.sh <source directory> <C++ compiler>}
build=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-notests.XXXXXX")
trap 'rm -rf "$build"' EXIT

fail() { echo "build without tests: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DBUILD_TESTING=OFF \
  -DTAMSEL_BENCHMARKS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; fail "cmake could not configure without GoogleTest"; }
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log"; fail "the build failed without GoogleTest"; }

[[ -x $build/tamsel ]] || fail "no program was built"
answer=$("$build/tamsel" --version) || fail "the program does not run"
[[ $answer == tamsel\ * ]] || fail "--version says '$answer'"
leftovers=$(find "$build" -type f -name 'test_*' -perm -u+x)
[[ -z $leftovers ]] || fail "test programs were built: $leftovers"
echo "built and ran $answer without GoogleTest or Google Benchmark"
