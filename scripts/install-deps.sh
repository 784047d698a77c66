#!/usr/bin/env bash
# Installs what is missing, and only that, from Debian's packages (needs root
# or sudo):
#   scripts/install-deps.sh            the plug-in and levelview (the main job)
#   scripts/install-deps.sh --tests    also everything the tests need
#   scripts/install-deps.sh --windows  also MinGW-w64 and Wine for the Windows
#                                      DLLs, and a way to run 32-bit programs
# Further arguments name more Debian packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

tests=""
windows=""
extras=()
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    --windows) windows=1 ;;
    *) extras+=("$arg") ;;
  esac
done

# The main job: a C++17 compiler and CMake.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
# The network adjustment: CHOLMOD (with METIS, BLAS and LAPACK) for the sparse
# Cholesky factor, Boost.Math's headers for the chi-squared quantiles.
[ -f /usr/include/suitesparse/cholmod.h ] || need+=(libsuitesparse-dev)
[ -f /usr/include/boost/math/distributions/chi_squared.hpp ] || need+=(libboost-dev)

if [ -n "$tests" ]; then
  command -v nm >/dev/null || need+=(binutils)
  command -v python3 >/dev/null || need+=(python3)  # levelview tests
  command -v pkg-config >/dev/null || need+=(pkgconf)  # the installed-prefix test
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)  # the Debian package's dependencies
  command -v lintian >/dev/null || need+=(lintian)  # Debian's checker of the packages
  command -v chromium >/dev/null || need+=(chromium)  # renders levelview's HTML report in its test
  command -v xmllint >/dev/null || need+=(libxml2-utils)  # validates levelview's LandXML against the schema
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  # clang with its sanitizer and libFuzzer runtimes, for the reliability builds.
  command -v clang++ >/dev/null || need+=(clang)
  dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
  dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)  # the benchmarks
  [ -f /usr/share/i18n/locales/de_DE ] || need+=(locales)
fi
for extra in "${extras[@]}"; do
  dpkg -s "$extra" >/dev/null 2>&1 || need+=("$extra")
done

# Both MinGW-w64 compilers (x64 and x86 DLLs), clang's linker for the test
# host built with Microsoft's C++ ABI, and Wine without its recommends: the
# 64-bit and 32-bit loaders and their libraries are all that console test
# programs need. Where the kernel runs no 32-bit program, qemu's user-mode
# emulator runs the 32-bit loader instead (scripts/enable-32bit.sh).
windows_need=()
if [ -n "$windows" ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || windows_need+=(g++-mingw-w64-x86-64-posix)
  command -v i686-w64-mingw32-g++-posix >/dev/null || windows_need+=(g++-mingw-w64-i686-posix)
  command -v x86_64-w64-mingw32-objdump >/dev/null || windows_need+=(binutils-mingw-w64-x86-64)
  command -v i686-w64-mingw32-objdump >/dev/null || windows_need+=(binutils-mingw-w64-i686)
  command -v lld-link >/dev/null || windows_need+=(lld)
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || windows_need+=(wine64)
  # The 32-bit loader comes from the i386 architecture's wine32 package.
  if [ ! -x /usr/lib/wine/wine ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
    windows_need+=(wine32:i386)
  fi
  if ! scripts/enable-32bit.sh --check >/dev/null && [ ! -x /usr/bin/qemu-i386-static ]; then
    windows_need+=(qemu-user-static)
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

if [ -n "$windows" ]; then
  # Registers qemu for 32-bit programs when the kernel refuses them itself.
  scripts/enable-32bit.sh || true
fi

# A locale whose decimal mark is a comma, for the tests that prove the import
# ignores the host's locale.
if [ -n "$tests" ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
