#!/usr/bin/env bash
# Builds the Windows DLL and its test programs with MinGW-w64 and runs the
# tests under Wine, in a fresh Wine prefix that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh all
dll=build-windows/tolvaren.dll
echo "$dll imports from: $(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ')"

wine_dir=/usr/lib/wine  # Debian's wine64 package keeps its loader here
wineserver="$(command -v wineserver || echo "$wine_dir/wineserver")"
wine="$(command -v wine64 || echo "$wine_dir/wine64")"

WINEPREFIX="$(mktemp -d)"
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: the tests need neither, and Wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

start=$SECONDS
# One server for the whole run instead of one per test program.
"$wineserver" -p
timeout 300 "$wine" wineboot --init >/dev/null 2>&1
# A crashing test program ends with a message instead of waiting on a dialog.
timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

ctest --test-dir build-windows --output-on-failure -j 2 --timeout 120
