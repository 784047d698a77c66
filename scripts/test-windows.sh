#!/usr/bin/env bash
# Builds both Windows DLLs (x64 and x86) and their test programs, and runs
# the tests under Wine in a fresh Wine prefix that is removed afterwards:
# the MinGW-built suites of each architecture, the test host built with
# Microsoft's C++ ABI against each DLL, and on x64 levelview.exe, whose
# output must equal the Linux build's golden files. x86 programs run under
# Wine's 32-bit loader, itself a 32-bit Linux program: where the kernel
# refuses those, qemu's user-mode emulator runs it (scripts/enable-32bit.sh).
# The x86 table's calling convention is also checked from the DLL's code
# alone.
# Arguments: the architectures to test (default: x64 x86).
#
# A step that cannot run here is skipped, said on the last lines and, when
# TOLVAREN_SKIPPED_STEPS names a file, added to it; every other step runs.
set -euo pipefail
cd "$(dirname "$0")/.."

archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x64 x86)

skipped=()
skip() {
  skipped+=("$1")
  [ -z "${TOLVAREN_SKIPPED_STEPS:-}" ] || echo "$1" >>"$TOLVAREN_SKIPPED_STEPS"
}
report_skipped() {
  for step in "${skipped[@]}"; do echo "SKIPPED: $step"; done
}

build_dir() { if [ "$1" = x86 ]; then echo build-windows-x86; else echo build-windows; fi; }

for arch in "${archs[@]}"; do
  start=$SECONDS
  scripts/build-windows.sh "$arch" all
  tests/msvc_host/build.sh "$arch" "$(build_dir "$arch")"
  dll="$(build_dir "$arch")/tolvaren.dll"
  echo "$arch: built in $((SECONDS - start)) s; $dll imports from:" \
    "$(objdump -p "$dll" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ')"
done

# Whether the 32-bit loader can run, and how.
x86_runs=""
for arch in "${archs[@]}"; do
  [ "$arch" = x86 ] || continue
  if how="$(scripts/enable-32bit.sh)"; then
    x86_runs=native
    [[ "$how" == *emulated* ]] && x86_runs=emulated
    echo "x86: $how"
  else
    skip "x86 under Wine (the Microsoft-ABI host and the MinGW-built suites): ${how#32-bit programs: }"
  fi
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
  report_skipped
}
trap cleanup EXIT

prepare_prefix() {
  # One server for the whole run instead of one per test program.
  "$wineserver" -p &&
    timeout 900 "$wine64" wineboot --init >/dev/null 2>&1 &&
    # A crashing test program ends with a message instead of waiting on a dialog.
    timeout 60 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}
if [[ " ${archs[*]} " == *" x64 "* ]] || [ -n "$x86_runs" ]; then
  start=$SECONDS
  # Now and then Wine fails while making the prefix (once with status 53):
  # then it is made once more, from an empty folder.
  prepare_prefix || {
    echo "Wine prefix: not made (status $?), made again"
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
    prepare_prefix
  }
  echo "Wine prefix ready in $((SECONDS - start)) s"
fi

# Runs the tests of a MinGW-built x86 program that match a filter under
# emulated Wine, up to `tries` times while Wine crashes without a failed
# test; prints passed, failed (with the program's output), crashed or hung.
# Natively the slowest program takes a few seconds and a suite under
# emulation about a minute, so a run still going after EMULATED_LIMIT
# seconds (300 by default) is Wine stuck under qemu: it is not tried again,
# so that stuck runs cannot add up to the test command's time limit.
run_emulated() {
  local dir=$1 program=$2 filter=$3 tries=$4 try log verdict=crashed status
  log="$dir/$program.emulated.log"
  for ((try = 1; try <= tries; try++)); do
    status=0
    (cd "$dir" && timeout "${EMULATED_LIMIT:-300}" "$wine32" "./$program.exe" --gtest_brief=1 \
      --gtest_filter="$filter") >"$log" 2>&1 || status=$?
    if [ "$status" = 0 ]; then
      verdict=passed
    elif grep -q '^\[  FAILED  \]' "$log"; then
      verdict=failed
      cat "$log" >&2
    elif [ "$status" = 124 ]; then
      verdict=hung
    fi
    [ "$verdict" = crashed ] || break
  done
  echo "$verdict"
}

status=0
for arch in "${archs[@]}"; do
  dir="$(build_dir "$arch")"
  start=$SECONDS
  if [ "$arch" = x64 ]; then
    echo "== x64: test host built with Microsoft's C++ ABI"
    timeout 300 "$wine64" "$dir/msvc_host.exe" || status=1
    echo "== x64: MinGW-built suites"
    # Now and then Wine fails to start one of the 160 test processes: it
    # ends at once with no output. A failed test is run once more, so such a
    # start does not fail the run; a test that fails twice does.
    ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 120 --repeat until-pass:2 || status=1
    echo "== x64: levelview.exe on the examples, against the Linux golden files"
    exe_start=$SECONDS
    timeout 600 python3 tests/levelview/windows_exe_test.py --wine "$wine64" --levelview "$dir/levelview.exe" ||
      status=1
    echo "x64: levelview.exe tests ran in $((SECONDS - exe_start)) s"
  elif [ "$x86_runs" = native ]; then
    echo "== x86: test host built with Microsoft's C++ ABI"
    timeout 900 "$wine32" "$dir/msvc_host.exe" || status=1
    # Each MinGW-built suite runs as a whole (tests/CMakeLists.txt), once
    # more after a failure, as the x64 tests do.
    echo "== x86: MinGW-built suites and checks of the DLL's file"
    ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 1800 --repeat until-pass:2 || status=1
  elif [ "$x86_runs" = emulated ]; then
    echo "== x86: test host built with Microsoft's C++ ABI"
    timeout 900 "$wine32" "$dir/msvc_host.exe" || status=1
    echo "== x86: checks of the DLL's file"
    ctest --test-dir "$dir" --output-on-failure -R '^(X86Table|VersionResource)\.' || status=1
    # qemu 7.2 runs Wine's 32-bit loader well enough for the Microsoft-ABI
    # host, but Wine itself crashes under it in long runs and in threads
    # ("wine client error", "qemu: uncaught target signal"). So a MinGW-built
    # program that crashes without a failed test runs again suite by suite,
    # each as a program of its own. A failed test fails the run; a suite that
    # crashed three times is named on the last lines as not run.
    for program in unit_tests host_tests thread_tests levelview_unit_tests; do
      verdict="$(run_emulated "$dir" "$program" '*' 1)"
      echo "x86 $program, emulated, all suites at once: $verdict"
      [ "$verdict" = failed ] && status=1
      [ "$verdict" = crashed ] || [ "$verdict" = hung ] || continue
      suites="$(cd "$dir" && timeout 600 "$wine32" "./$program.exe" --gtest_list_tests 2>/dev/null |
        tr -d '\r' | grep -E '^[A-Za-z0-9_]+\.$' | tr -d '.' || true)"
      [ -n "$suites" ] || skip "x86 $program: Wine crashed under qemu's emulation while listing its tests"
      for suite in $suites; do
        verdict="$(run_emulated "$dir" "$program" "$suite.*" 3)"
        echo "x86 $program $suite, emulated: $verdict"
        case "$verdict" in
          failed) status=1 ;;
          crashed) skip "x86 $program $suite: Wine crashed under qemu's emulation three times without a failed test; it runs where the kernel runs 32-bit programs" ;;
          hung) skip "x86 $program $suite: Wine stopped making progress under qemu's emulation (${EMULATED_LIMIT:-300} s) without a failed test; it runs where the kernel runs 32-bit programs" ;;
        esac
      done
    done
  else
    echo "== x86: checks of the DLL's file, which run no 32-bit program"
    ctest --test-dir "$dir" --output-on-failure -R '^(X86Table|VersionResource)\.' || status=1
  fi
  echo "$arch: tests ran in $((SECONDS - start)) s"
done
exit $status
