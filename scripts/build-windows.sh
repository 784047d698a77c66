#!/usr/bin/env bash
# Cross-builds a Windows DLL with MinGW-w64:
#   scripts/build-windows.sh [x64|x86] [targets...]
# x64 (the default) builds build-windows/tolvaren.dll and levelview.exe,
# x86 builds them in build-windows-x86. Further arguments name other targets to
# build as well (test programs: host_tests, unit_tests; "all" for everything).
set -euo pipefail
cd "$(dirname "$0")/.."

arch=x64
case "${1:-}" in
  x64 | x86)
    arch=$1
    shift
    ;;
esac
if [ "$arch" = x86 ]; then
  build=build-windows-x86
  toolchain=cmake/toolchain-mingw-w64-i686.cmake
else
  build=build-windows
  toolchain=cmake/toolchain-mingw-w64-x86_64.cmake
fi

scripts/install-deps.sh --windows
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build "$build" -j 2 --target tolvaren levelview "$@"
echo "built $(pwd)/$build/tolvaren.dll and levelview.exe"
