#!/usr/bin/env bash
# Builds both Windows DLLs (x64 and x86) and their test programs, and runs
# the tests under Wine in a fresh Wine prefix that is removed afterwards:
# the MinGW-built suites of each architecture, and the test host built with
# Microsoft's C++ ABI against each DLL. x86 programs run under Wine's 32-bit
# loader. Arguments: the architectures to test (default: x64 x86).
set -euo pipefail
cd "$(dirname "$0")/.."

archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x64 x86)

build_dir() { if [ "$1" = x86 ]; then echo build-windows-x86; else echo build-windows; fi; }

for arch in "${archs[@]}"; do
  start=$SECONDS
  scripts/build-windows.sh "$arch" all
  tests/msvc_host/build.sh "$arch" "$(build_dir "$arch")"
  dll="$(build_dir "$arch")/tolvaren.dll"
  echo "$arch: built in $((SECONDS - start)) s; $dll imports from:" \
    "$(objdump -p "$dll" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ')"
done

wine_dir=/usr/lib/wine # Debian's wine64 and wine32 packages keep their loaders here
wineserver="$(command -v wineserver || echo "$wine_dir/wineserver")"
wine64="$(command -v wine64 || echo "$wine_dir/wine64")"
wine32="$wine_dir/wine"

# A win64 prefix runs 32-bit programs too (through the 32-bit loader).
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
timeout 300 "$wine64" wineboot --init >/dev/null 2>&1
# A crashing test program ends with a message instead of waiting on a dialog.
timeout 60 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

status=0
for arch in "${archs[@]}"; do
  dir="$(build_dir "$arch")"
  loader="$wine64"
  [ "$arch" = x86 ] && loader="$wine32"
  start=$SECONDS
  echo "== $arch: test host built with Microsoft's C++ ABI"
  timeout 300 "$loader" "$dir/msvc_host.exe" || status=1
  echo "== $arch: MinGW-built suites"
  ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 120 || status=1
  echo "$arch: tests ran in $((SECONDS - start)) s"
done
exit $status
