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
# The emulated PC of the machine tests: QEMU, busybox for its initramfs, and
# the tools that put Debian's kernel modules into it; pyte reads its screen.
ensure_packages qemu-system-x86 busybox-static cpio kmod python3-pyte
# The fuzzers' runtimes come in a package named after the installed clang's version.
clang_runtime=$(clang_runtime_package)
ensure_packages "$clang_runtime"

jobs=$(nproc 2>/dev/null || echo 2)

# run_suite <build folder> <ctest options> -- <cmake options>
run_suite() {
  local dir=$1 tests=()
  shift
  while (($#)) && [[ $1 != -- ]]; do
    tests+=("$1")
    shift
  done
  (($#)) && shift
  cmake -S . -B "$dir" -DTAMSEL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${tests[@]}"
}

echo "== Build and tests (the machine tests boot an emulated PC) =="
run_suite build
# The machine tests run the program as it ships, not its sanitized build.
echo "== Build and tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -LE machine -- -DTAMSEL_SANITIZE=ON -DTAMSEL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== Bounded fuzzing (${TAMSEL_FUZZ_SECONDS:-30}s per target) =="
fuzz/run.sh
