#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test. A step
# that cannot run on this machine is skipped only where the step says why;
# the skipped steps are listed on the last lines.
set -euo pipefail
cd "$(dirname "$0")/.."

TOLVAREN_SKIPPED_STEPS="$(mktemp)"
export TOLVAREN_SKIPPED_STEPS
report() {
  local status=$?
  if [ -s "$TOLVAREN_SKIPPED_STEPS" ]; then
    echo "== steps skipped on this machine:"
    sed 's/^/SKIPPED: /' "$TOLVAREN_SKIPPED_STEPS"
  fi
  rm -f "$TOLVAREN_SKIPPED_STEPS"
  echo "test command finished with status $status after $((SECONDS / 60)) min $((SECONDS % 60)) s"
}
trap report EXIT

scripts/install-deps.sh --tests --windows
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVAREN_BUILD_TESTS=ON -DTOLVAREN_BUILD_BENCHMARKS=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"

# Reliability: the suite under ASan+UBSan and TSan, then each fuzz target.
scripts/sanitize.sh
scripts/fuzz.sh 60

# The Windows DLLs, cross-built with MinGW-w64 and tested under Wine.
bash scripts/test-windows.sh

# The packages in dist/ and their checks (scripts/package.sh), from the
# builds above; then packaged twice more from fresh folders, which must give
# the same bytes.
bash scripts/package.sh
bash scripts/check-reproducible.sh
