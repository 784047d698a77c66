#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"

# Reliability: the suite under ASan+UBSan and TSan, then each fuzz target.
scripts/sanitize.sh
scripts/fuzz.sh 60

# The Windows DLL, cross-built with MinGW-w64 and tested under Wine.
bash scripts/test-windows.sh

# The packages in dist/ and their checks (scripts/package.sh), from the
# builds above.
bash scripts/package.sh
