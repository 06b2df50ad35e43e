#!/usr/bin/env bash
# The one test command: installs what is missing (as root), builds with every
# warning as an error, runs the tests, then runs them again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and last runs every
# libFuzzer target for a bounded time (TAMSEL_FUZZ_SECONDS each, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages cmake g++ make pkg-config libncurses-dev libssl-dev libgtest-dev libbenchmark-dev \
  dosfstools mtools tmux strace python3 lintian dpkg-dev clang
# The fuzzers' runtimes come in a package named after the installed clang's version.
clang_runtime=$(clang_runtime_package)
ensure_packages "$clang_runtime"

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DTAMSEL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Build and tests =="
run_suite build
echo "== Build and tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DTAMSEL_SANITIZE=ON -DTAMSEL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== Bounded fuzzing (${TAMSEL_FUZZ_SECONDS:-30}s per target) =="
fuzz/run.sh
