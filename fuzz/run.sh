#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one
# for a bounded time on a copy of its seed corpus (the repository is left as
# it is). Any crash, sanitizer report, leak or hang fails the run; the
# reproducer is kept and its path printed.
#   TAMSEL_FUZZ_SECONDS  seconds per target (default 30)
#   TAMSEL_FUZZ_TARGETS  names to run (default: every fuzz/*.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${TAMSEL_FUZZ_SECONDS:-30}
dir=${TAMSEL_FUZZ_BUILD:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DTAMSEL_FUZZ=ON -DTAMSEL_WERROR=ON \
  -DTAMSEL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$jobs" --target tamsel_fuzzers

if [[ -n ${TAMSEL_FUZZ_TARGETS:-} ]]; then
  read -r -a targets <<<"$TAMSEL_FUZZ_TARGETS"
else
  targets=()
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-fuzz.XXXXXX")
failed=()
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  artifacts="$work/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [[ -d fuzz/corpus/$target ]]; then cp -r "fuzz/corpus/$target/." "$corpus/"; fi
  options=()
  if [[ -f fuzz/$target.dict ]]; then options+=(-dict="fuzz/$target.dict"); fi
  log="$work/$target/log"
  echo "-- fuzz_$target for ${seconds}s"
  # A smaller quarantine than AddressSanitizer's 256 MB keeps long runs of
  # the targets that read whole root directories well under the RSS limit.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${options[@]}" "$corpus" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | tr '\n' ' '
    echo
  else
    tail -n 40 "$log" >&2
    echo "fuzz_$target failed; reproducer(s): $(ls "$artifacts"/* 2>/dev/null | tr '\n' ' ')" >&2
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]} (logs and reproducers in $work)" >&2
  exit 1
fi
rm -rf "$work"
