#!/usr/bin/env bash
# Builds the whole test suite with clang under AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer and runs it; then builds the
# threading tests and levelview under ThreadSanitizer and runs them. The
# first report of any sanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
clang=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo)

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
cmake -S . -B build-asan "${clang[@]}" -DTOLVAREN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
echo "== ThreadSanitizer: threading tests and levelview"
cmake -S . -B build-tsan "${clang[@]}" -DTOLVAREN_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target thread_tests levelview levelview_unit_tests tolvaren
build-tsan/tests/thread_tests
# levelview's threads: the importing one, the levelling one, the writer and
# the HTML report's section threads, in every format.
build-tsan/tests/levelview/levelview_unit_tests
for format in table json csv html; do
  build-tsan/levelview --format "$format" --control examples/benchmarks.csv examples/*.sdr \
    examples/double-run/*.sdr >/dev/null 2>&1 || { echo "levelview --format $format failed under ThreadSanitizer"; exit 1; }
done
