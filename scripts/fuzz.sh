#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# its committed corpus. Any finding (crash, protocol break, leak, sanitizer
# report, timeout, memory blow-up) fails the run and leaves the input in
# build-fuzz/runs/<target>/findings/.
#
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVAREN_FUZZ=ON -DTOLVAREN_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in import can_import levelview network_builder; do
  work=build-fuzz/runs/$target
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  echo "== fuzzing $target for ${seconds} s"
  if ! "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$work/findings/" "$work/corpus" "fuzz/corpus/$target" \
    >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "fuzzing $target found a problem; the input is in $work/findings/" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::new_units_added)' "$work/log" || true
  if [ -n "$(ls -A "$work/findings")" ]; then
    echo "fuzzing $target left findings in $work/findings/" >&2
    exit 1
  fi
done
