#!/usr/bin/env bash
# Cross-builds the 64-bit Windows DLL: build-windows/tolvaren.dll.
# Further arguments name other targets to build as well (test programs:
# host_tests, unit_tests; "all" for everything).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows -j 2 --target tolvaren "$@"
echo "built $(pwd)/build-windows/tolvaren.dll"
