#!/usr/bin/env bash
# Installs what the build and the tests need beyond a fresh machine's tools,
# and only what is missing. Debian packages; needs root (or sudo).
set -euo pipefail

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

# --windows: also the MinGW-w64 cross compiler and Wine, for the Windows DLL
# and its tests (scripts/build-windows.sh, scripts/test-windows.sh).
windows=""
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v nm >/dev/null || need+=(binutils)
command -v python3 >/dev/null || need+=(python3)  # levelview tests
command -v pkg-config >/dev/null || need+=(pkgconf)  # the installed-prefix test
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)  # the Debian package's dependencies
command -v chromium >/dev/null || need+=(chromium)  # renders levelview's HTML report in its test
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
# clang with its sanitizer and libFuzzer runtimes, for the reliability builds.
command -v clang++ >/dev/null || need+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)  # the benchmarks
[ -d /usr/share/i18n/locales ] && [ -f /usr/share/i18n/locales/de_DE ] || need+=(locales)
for extra in "$@"; do
  dpkg -s "$extra" >/dev/null 2>&1 || need+=("$extra")
done

# Both MinGW-w64 compilers (x64 and x86 DLLs), clang's linker for the test
# host built with Microsoft's C++ ABI, and Wine without its recommends: the
# 64-bit and 32-bit loaders and their libraries are all that console test
# programs need.
windows_need=()
if [ -n "$windows" ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || windows_need+=(g++-mingw-w64-x86-64-posix)
  command -v i686-w64-mingw32-g++-posix >/dev/null || windows_need+=(g++-mingw-w64-i686-posix)
  command -v lld-link >/dev/null || windows_need+=(lld)
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || windows_need+=(wine64)
  # The 32-bit loader comes from the i386 architecture's wine32 package.
  if [ ! -x /usr/lib/wine/wine ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
    windows_need+=(wine32:i386)
  fi
fi

if [ ${#need[@]} -gt 0 ] || [ ${#windows_need[@]} -gt 0 ]; then
  echo "installing: ${need[*]} ${windows_need[*]}"
  $SUDO apt-get update -qq
fi
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ${#windows_need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${windows_need[@]}" >/dev/null
fi

# A locale whose decimal mark is a comma, for the tests that prove the import
# ignores the host's locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
