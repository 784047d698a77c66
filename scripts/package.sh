#!/usr/bin/env bash
# Builds the packages of the checked-out commit and checks what they hold:
#   scripts/package.sh [BUILD_ROOT [DIST]]     (build-package/ and dist/)
# DIST receives
#   tolvaren_<version>_<arch>.deb          plug-in, levelview, man page, docs,
#                                          examples (packaging/make-debs.sh)
#   tolvaren-dev_<version>_<arch>.deb      headers, CMake package, tolvaren.pc
#   tolvaren-dbgsym_<version>_<arch>.deb   the binaries' debug symbols
#   tolvaren-<version>-windows.zip         x64\ and x86\ tolvaren.dll and
#                                          x64\levelview.exe (stripped),
#                                          headers, the CMake
#                                          package, the protocol reference,
#                                          the sample host, LICENSE.txt
#   tolvaren-<version>-windows-symbols.zip x64\ and x86\ tolvaren.debug,
#                                          x64\levelview.debug
# The builds go to BUILD_ROOT (linux/, windows-x64/, windows-x86/), with the
# flags Debian builds with and the source and build folders mapped away.
# Every date is the commit's time (SOURCE_DATE_EPOCH), so the same commit
# packaged twice gives the same bytes (scripts/check-reproducible.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$(pwd)"

start=$SECONDS
scripts/install-deps.sh --tests --windows
root="${1:-build-package}"
dist="${2:-dist}"
mkdir -p "$root" "$dist"
root="$(cd "$root" && pwd)"
dist="$(cd "$dist" && pwd)"
rm -f "$dist"/*.deb "$dist"/*.zip
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
prefix_maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$root=."

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# --- The Debian packages --------------------------------------------------
(
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  # Environment flags count when a build folder is first configured.
  CXXFLAGS="$CPPFLAGS $CXXFLAGS $prefix_maps" LDFLAGS="$LDFLAGS" \
    cmake -S . -B "$root/linux" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTOLVAREN_BUILD_TESTS=OFF -DTOLVAREN_BUILD_BENCHMARKS=OFF >/dev/null
)
cmake --build "$root/linux" -j 2 >/dev/null
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/linux/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $root/linux/CMakeCache.txt"
packaging/make-debs.sh "$root/linux" "$dist"
architecture="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
deb="$dist/tolvaren_${version}_$architecture.deb"
dev_deb="$dist/tolvaren-dev_${version}_$architecture.deb"
dbgsym_deb="$dist/tolvaren-dbgsym_${version}_$architecture.deb"

expect_files() {  # PACKAGE FILE...: the package holds each file
  local package=$1
  shift
  dpkg-deb -c "$package" | awk '{print $6}' > "$work/files"
  for file in "$@"; do
    grep -qx "./$file" "$work/files" || fail "$(basename "$package") lacks /$file"
  done
}
expect_files "$deb" \
  usr/bin/levelview \
  "usr/lib/$multiarch/tolvaren/tolvaren.so" \
  usr/share/man/man1/levelview.1.gz \
  usr/share/doc/tolvaren/copyright \
  usr/share/doc/tolvaren/changelog.gz \
  usr/share/doc/tolvaren/README.md \
  usr/share/doc/tolvaren/CHANGELOG.md.gz \
  usr/share/doc/tolvaren/examples/plain-run.sdr
expect_files "$dev_deb" \
  usr/include/tolvaren/tolvaren.h \
  usr/include/tolvaren/tolvaren_host.h \
  "usr/lib/$multiarch/cmake/Tolvaren/TolvarenConfig.cmake" \
  "usr/lib/$multiarch/pkgconfig/tolvaren.pc" \
  usr/share/doc/tolvaren-dev/copyright
for package in "$deb" "$dev_deb" "$dbgsym_deb"; do
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "$(basename "$package"): Version is not $version"
done
dpkg-deb -f "$deb" Depends | grep libc6 >/dev/null || fail "$(basename "$deb"): no libc6 in Depends"
dpkg-deb -f "$dev_deb" Depends | grep -x "tolvaren (= $version)" >/dev/null || fail "tolvaren-dev does not depend on tolvaren $version"

# Debian's checker: no error and no warning (informational tags pass).
lintian --fail-on error,warning "$deb" "$dev_deb" "$dbgsym_deb" 2>/dev/null > "$work/lintian" ||
  fail "lintian reports errors or warnings:
$(cat "$work/lintian")"

# Both packages unpacked into one root, as installed.
installed="$work/installed"
for package in "$deb" "$dev_deb"; do dpkg-deb -x "$package" "$installed"; done
# Stripped, with their symbols in the debug package by build ID.
dpkg-deb -x "$dbgsym_deb" "$work/dbgsym"
for binary in usr/bin/levelview "usr/lib/$multiarch/tolvaren/tolvaren.so"; do
  ! readelf -S "$installed/$binary" | grep '\.debug_info' >/dev/null || fail "/$binary is not stripped"
  id="$(readelf -n "$installed/$binary" | sed -n 's/^ *Build ID: //p')"
  readelf -S "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null | grep '\.debug_info' >/dev/null ||
    fail "tolvaren-dbgsym lacks the symbols of /$binary"
done

# levelview from the packages finds the packaged plug-in by itself and
# shows each example as the golden files do.
levelview="$installed/usr/bin/levelview"
"$levelview" --version | grep "^levelview $version," >/dev/null || fail "levelview --version does not say $version"
"$levelview" --version | grep -F "library: $installed/usr/bin/../lib/$multiarch/tolvaren/tolvaren.so" >/dev/null ||
  fail "the packaged levelview does not load the packaged plug-in"
for example in examples/*.sdr; do
  name="$(basename "$example" .sdr)"
  "$levelview" --control examples/benchmarks.csv "$example" 2>/dev/null |
    cmp -s - "tests/levelview/golden/$name.txt" ||
    fail "the packaged levelview shows $example differently from tests/levelview/golden/$name.txt"
done

# A host built against the -dev package, with find_package and with
# pkg-config, imports an example through the packaged plug-in.
expected_host_output="package $version, plug-in Tolvaren (*.txt;*.sdr)
begin 1, end 1, runs 1 (last \"HARBOUR ROAD - BM01\"), points 9, sights 8"
cmake -S tests/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$installed/usr" >/dev/null
cmake --build "$work/consumer" >/dev/null
[ "$("$work/consumer/consumer_host" examples/plain-run.sdr)" = "$expected_host_output" ] ||
  fail "the host built with find_package against tolvaren-dev imports differently"
pc=(env PKG_CONFIG_PATH="$installed/usr/lib/$multiarch/pkgconfig" pkg-config)
# shellcheck disable=SC2046  # the flags are words
g++ -std=c++17 tests/consumer/consumer_host.cpp $("${pc[@]}" --cflags --libs tolvaren) \
  -DTOLVAREN_PLUGIN="\"$("${pc[@]}" --variable=plugin tolvaren)\"" \
  -DTOLVAREN_PACKAGE_VERSION="\"$("${pc[@]}" --modversion tolvaren)\"" -o "$work/pkg_config_host"
[ "$("$work/pkg_config_host" examples/plain-run.sdr)" = "$expected_host_output" ] ||
  fail "the host built with pkg-config against tolvaren-dev imports differently"
echo "Debian packages: $(cd "$dist" && du -k ./*.deb | awk '{printf "%s %s KiB  ", $2, $1}')"
echo "  lintian: no errors, no warnings; levelview and two hosts work from the installed packages"

# --- The Windows zips ---------------------------------------------------
architectures=(x64 x86)
declare -A toolchain=([x64]=cmake/toolchain-mingw-w64-x86_64.cmake [x86]=cmake/toolchain-mingw-w64-i686.cmake)
declare -A triple=([x64]=x86_64-w64-mingw32 [x86]=i686-w64-mingw32)
zip_name="tolvaren-$version-windows"
stage="$work/zip/$zip_name"
symbols="$work/symbols/$zip_name-symbols"
for arch in "${architectures[@]}"; do
  build="$root/windows-$arch"
  # The toolchain file's own flags (x86: -msse2 -mfpmath=sse) are added to
  # these; the linker stamps the DLL with SOURCE_DATE_EPOCH.
  CXXFLAGS="$prefix_maps" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE="${toolchain[$arch]}" -DTOLVAREN_BUILD_TESTS=OFF -DTOLVAREN_BUILD_BENCHMARKS=OFF >/dev/null
  # Linked afresh each time: the stamp of an earlier commit's link would stay.
  rm -f "$build/tolvaren.dll"
  cmake --build "$build" -j 2 --target tolvaren >/dev/null || fail "the $arch build failed"
  mkdir -p "$stage/$arch" "$symbols/$arch"
  # Symbols apart; the DLL keeps their file's name and checksum.
  "${triple[$arch]}-objcopy" --only-keep-debug "$build/tolvaren.dll" "$symbols/$arch/tolvaren.debug"
  "${triple[$arch]}-objcopy" --strip-all --add-gnu-debuglink="$symbols/$arch/tolvaren.debug" \
    "$build/tolvaren.dll" "$stage/$arch/tolvaren.dll"
done
# levelview.exe for surveyors, beside the x64 DLL, which it loads from its
# own folder.
rm -f "$root/windows-x64/levelview.exe"
cmake --build "$root/windows-x64" -j 2 --target levelview >/dev/null || fail "the x64 levelview build failed"
x86_64-w64-mingw32-objcopy --only-keep-debug "$root/windows-x64/levelview.exe" "$symbols/x64/levelview.debug"
x86_64-w64-mingw32-objcopy --strip-all --add-gnu-debuglink="$symbols/x64/levelview.debug" \
  "$root/windows-x64/levelview.exe" "$stage/x64/levelview.exe"
mkdir -p "$stage/include/tolvaren" "$stage/cmake" "$stage/sample-host"
cp plugin/tolvaren.h plugin/tolvaren_host.h "$stage/include/tolvaren/"
cp packaging/windows/TolvarenConfig.cmake "$stage/cmake/"
cmake -DVERSION="$version" -DOUTPUT="$stage/cmake/TolvarenConfigVersion.cmake" \
  -P packaging/windows/write_version_file.cmake
cp packaging/windows/sample-host/sample_host.cpp "$stage/sample-host/"
sed "s/@VERSION@/$version/g" packaging/windows/sample-host/CMakeLists.txt > "$stage/sample-host/CMakeLists.txt"
cp tests/data/survey.sdr tests/data/survey.log "$stage/sample-host/"
sed "s/@VERSION@/$version/g" packaging/windows-host-developers.txt > "$stage/HOST-DEVELOPERS.txt"
sed "s/@VERSION@/$version/g" packaging/windows/PROTOCOL.txt > "$stage/PROTOCOL.txt"
cp LICENSE "$stage/LICENSE.txt"
cp CHANGELOG.md "$stage/"
# Windows readers expect CR LF in text files; the level file and its log
# stay as they are, byte for byte.
for text in HOST-DEVELOPERS.txt PROTOCOL.txt LICENSE.txt; do
  sed -i 's/$/\r/' "$stage/$text"
done
python3 packaging/write_zip.py "$stage" "$dist/$zip_name.zip"
python3 packaging/write_zip.py "$symbols" "$dist/$zip_name-symbols.zip"
zip="$dist/$zip_name.zip"

python3 -m zipfile -l "$zip" | awk 'NR > 1 {print $1}' > "$work/zip-files"
for file in include/tolvaren/tolvaren.h include/tolvaren/tolvaren_host.h cmake/TolvarenConfig.cmake \
    cmake/TolvarenConfigVersion.cmake HOST-DEVELOPERS.txt PROTOCOL.txt LICENSE.txt CHANGELOG.md \
    sample-host/CMakeLists.txt sample-host/sample_host.cpp sample-host/survey.sdr sample-host/survey.log \
    x64/tolvaren.dll x86/tolvaren.dll x64/levelview.exe; do
  grep -qx "$zip_name/$file" "$work/zip-files" || fail "$zip lacks $zip_name/$file"
done
grep -q '\bLICENSE\b[^.]' "$stage/HOST-DEVELOPERS.txt" && fail "HOST-DEVELOPERS.txt names LICENSE, the zip holds LICENSE.txt"

# What follows uses the zip's contents as a host developer gets them.
unpacked="$work/unpacked"
python3 -m zipfile -e "$zip" "$unpacked"
unpacked="$unpacked/$zip_name"
for arch in "${architectures[@]}"; do
  dll="$unpacked/$arch/tolvaren.dll"
  python3 scripts/check_version_resource.py "$dll" "$version" "$arch" >/dev/null ||
    fail "$arch/tolvaren.dll: the version resource is wrong"
  "${triple[$arch]}-objdump" -t "$dll" | grep 'no symbols' >/dev/null || fail "$arch/tolvaren.dll is not stripped"
  "${triple[$arch]}-objdump" -h "$dll" | grep '\.gnu_debuglink' >/dev/null || fail "$arch/tolvaren.dll names no symbol file"
  stamp="$("${triple[$arch]}-objdump" -p "$dll" | sed -n 's/^Time\/Date stamp[ \t]*//p' | head -n 1)"
  [ "$((16#$stamp))" = "$SOURCE_DATE_EPOCH" ] || fail "$arch/tolvaren.dll is stamped $((16#$stamp)), not the commit's time"
  # Only the system's DLLs that the notes name.
  "${triple[$arch]}-objdump" -p "$dll" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ' > "$work/imports"
  [ "$(cat "$work/imports")" = "KERNEL32.dll OLEAUT32.dll msvcrt.dll " ] ||
    fail "$arch/tolvaren.dll imports $(cat "$work/imports")"
done
x86_64-w64-mingw32-objdump -p "$unpacked/x64/levelview.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ' \
  >"$work/imports"
[ "$(cat "$work/imports")" = "KERNEL32.dll OLEAUT32.dll SHELL32.dll msvcrt.dll " ] ||
  fail "x64/levelview.exe imports $(cat "$work/imports")"

# The public header on its own in clang's Microsoft mode (no SDK, no C++
# library), and beside MinGW's <winsock2.h> in either order.
for target in x86_64-pc-windows-msvc i686-pc-windows-msvc; do
  printf '#include <tolvaren/tolvaren.h>\n' |
    clang++ --target=$target -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I "$unpacked/include" -x c++ - ||
    fail "tolvaren.h does not compile on its own for $target"
done
for arch in "${architectures[@]}"; do
  for order in '<winsock2.h>\n#include <tolvaren/tolvaren.h>' '<tolvaren/tolvaren.h>\n#include <winsock2.h>'; do
    printf "#include $order\nint main() { SysFreeString(SysAllocString(L\"\")); return 0; }\n" |
      "${triple[$arch]}-g++-posix" -std=c++17 -Wall -Wextra -Werror -I "$unpacked/include" -x c++ - \
        -loleaut32 -lws2_32 -o "$work/header_check.exe" ||
      fail "tolvaren.h and <winsock2.h> do not go together ($arch, $order)"
    done
done

# The notes' "Loading it" code, as printed there.
sed -n '/^Loading it/,/^Keep the DLL/p' "$unpacked/HOST-DEVELOPERS.txt" | tr -d '\r' |
  sed -n '/^  #include <windows.h>/,/^  }$/p' | sed 's/^  //' > "$work/loading.cpp"
grep -q LoadTolvaren "$work/loading.cpp" || fail "no loading code found in HOST-DEVELOPERS.txt"
for arch in "${architectures[@]}"; do
  "${triple[$arch]}-g++-posix" -std=c++17 -Wall -Wextra -Werror -I "$unpacked/include" -c "$work/loading.cpp" \
    -o "$work/loading.o" || fail "the loading code of HOST-DEVELOPERS.txt does not compile cleanly ($arch)"
done

# The sample host, built from the zip with MinGW for both architectures as
# its CMakeLists.txt says; under Wine it must print survey.log. Starting
# Wine and running the 32-bit host (under qemu where the kernel runs no
# 32-bit programs) takes minutes here: TOLVAREN_PACKAGE_WINE=0 skips it.
run_wine="${TOLVAREN_PACKAGE_WINE:-1}"
wine_dir=/usr/lib/wine  # Debian's wine64 and wine32 packages keep their loaders here
declare -A loader=([x64]="$(command -v wine64 || echo "$wine_dir/wine64")" [x86]="$wine_dir/wine")
wineserver="$(command -v wineserver || echo "$wine_dir/wineserver")"
WINEPREFIX="$work/wine"
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$run_wine" = 1 ]; then
  trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p  # one server for both hosts
  timeout 900 "${loader[x64]}" wineboot --init >/dev/null 2>&1 || fail "Wine does not start"
fi
for arch in "${architectures[@]}"; do
  host="$work/sample-$arch"
  cmake -S "$unpacked/sample-host" -B "$host" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/${toolchain[$arch]}" -DCMAKE_CXX_FLAGS=-Werror \
    -DTolvaren_DIR="$unpacked/cmake" >/dev/null || fail "the sample host does not configure ($arch)"
  cmake --build "$host" >/dev/null || fail "the sample host does not build cleanly ($arch)"
  [ -f "$host/tolvaren.dll" ] || fail "the sample host's build did not copy $arch/tolvaren.dll beside it"
  [ "$run_wine" = 1 ] || continue
  [ "$arch" = x64 ] || scripts/enable-32bit.sh >/dev/null || fail "32-bit programs do not run here"
  timeout 600 "${loader[$arch]}" "$host/sample_host.exe" "$unpacked/sample-host/survey.sdr" 2>/dev/null |
    tr -d '\r' > "$work/sample-$arch.log" || fail "the sample host failed under Wine ($arch)"
  cmp -s "$work/sample-$arch.log" "$unpacked/sample-host/survey.log" ||
    fail "the sample host's call log differs from survey.log ($arch): $(diff "$work/sample-$arch.log" "$unpacked/sample-host/survey.log" | head -5)"
done
echo "Windows zip: $(du -k "$zip" | cut -f1) KiB, symbols $(du -k "$dist/$zip_name-symbols.zip" | cut -f1) KiB;" \
  "DLLs stripped, stamped with the commit's time; header checks passed;" \
  "the sample host built for ${architectures[*]}$([ "$run_wine" = 1 ] && echo ", printing survey.log under Wine")"
echo "packages built and checked in $((SECONDS - start)) s"
