#!/usr/bin/env bash
# Builds the packages into dist/ and checks what they hold:
#   tolvaren_<version>_amd64.deb      CPack's Debian package of the Linux build
#                                     (build/): plug-in, headers, CMake and
#                                     pkg-config files, levelview, its man
#                                     page, README, LICENSE, examples
#   tolvaren-<version>-windows.zip    x64/ and x86/ tolvaren.dll, the headers,
#                                     notes for host developers, LICENSE
# The version is the one project() sets in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
scripts/install-deps.sh --windows
rm -rf dist
mkdir -p dist
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# --- The Debian package -------------------------------------------------
# Up to date already when the tests have just run in build/.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j 2 >/dev/null
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
[ -n "$version" ] || fail "no project version in build/CMakeCache.txt"
cpack --config build/CPackConfig.cmake -B "$work/cpack" >/dev/null
deb="dist/tolvaren_${version}_$(dpkg --print-architecture).deb"
mv "$work/cpack/$(basename "$deb")" "$deb" || fail "CPack made no $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' > "$work/deb-files"
for file in \
    ./usr/bin/levelview \
    ./usr/lib/tolvaren/tolvaren.so \
    ./usr/include/tolvaren/tolvaren.h \
    ./usr/include/tolvaren/tolvaren_host.h \
    ./usr/lib/cmake/Tolvaren/TolvarenConfig.cmake \
    ./usr/lib/pkgconfig/tolvaren.pc \
    ./usr/share/man/man1/levelview.1 \
    ./usr/share/doc/tolvaren/copyright \
    ./usr/share/doc/tolvaren/LICENSE \
    ./usr/share/doc/tolvaren/README.md \
    ./usr/share/doc/tolvaren/CHANGELOG.md \
    ./usr/share/doc/tolvaren/examples/plain-run.sdr; do
  grep -qx "$file" "$work/deb-files" || fail "$deb lacks $file"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: Version is not $version"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "$deb: no libc6 in Depends"

# levelview from the unpacked package: it finds the packaged plug-in by
# itself and shows each example as the golden files do.
dpkg-deb -x "$deb" "$work/root"
levelview="$work/root/usr/bin/levelview"
"$levelview" --version | grep -q "^levelview $version," || fail "levelview --version does not say $version"
"$levelview" --version | grep -qF "library: $work/root/usr/bin/../lib/tolvaren/tolvaren.so" ||
  fail "the packaged levelview does not load the packaged plug-in"
for example in examples/*.sdr; do
  name="$(basename "$example" .sdr)"
  "$levelview" --control examples/benchmarks.csv "$example" | cmp -s - "tests/levelview/golden/$name.txt" ||
    fail "the packaged levelview shows $example differently from tests/levelview/golden/$name.txt"
done
echo "$deb: $(du -k "$deb" | cut -f1) KiB, $(wc -l < "$work/deb-files") entries, levelview runs on the examples"

# --- The Windows zip ----------------------------------------------------
# Both builds are up to date already after scripts/test-windows.sh.
architectures=(x64 x86)
declare -A dll=([x64]=build-windows/tolvaren.dll [x86]=build-windows-x86/tolvaren.dll)
declare -A strip=([x64]=x86_64-w64-mingw32-strip [x86]=i686-w64-mingw32-strip)
for arch in "${architectures[@]}"; do
  scripts/build-windows.sh "$arch" >/dev/null || fail "the $arch build failed"
done

zip_name="tolvaren-$version-windows"
stage="$work/zip/$zip_name"
mkdir -p "$stage/include/tolvaren"
for arch in "${architectures[@]}"; do
  [ -f "${dll[$arch]}" ] || fail "no ${dll[$arch]}"
  mkdir -p "$stage/$arch"
  # Without the debugging sections, which hosts do not need.
  "${strip[$arch]}" --strip-debug -o "$stage/$arch/tolvaren.dll" "${dll[$arch]}"
  python3 scripts/check_version_resource.py "$stage/$arch/tolvaren.dll" "$version" "$arch" >/dev/null ||
    fail "${dll[$arch]}: the version resource is wrong (see above)"
done
cp plugin/tolvaren.h plugin/tolvaren_host.h "$stage/include/tolvaren/"
cp LICENSE "$stage/LICENSE.txt"
cp CHANGELOG.md "$stage/"
sed "s/@VERSION@/$version/" packaging/windows-host-developers.txt > "$stage/HOST-DEVELOPERS.txt"
# Windows readers expect CR LF in text files.
for text in "$stage/HOST-DEVELOPERS.txt" "$stage/LICENSE.txt"; do
  sed -i 's/$/\r/' "$text"
done
(cd "$work/zip" && python3 -m zipfile -c "$OLDPWD/dist/$zip_name.zip" "$zip_name")
zip="dist/$zip_name.zip"

python3 -m zipfile -l "$zip" | awk 'NR > 1 {print $1}' > "$work/zip-files"
expected=(include/tolvaren/tolvaren.h include/tolvaren/tolvaren_host.h HOST-DEVELOPERS.txt LICENSE.txt CHANGELOG.md)
for arch in "${architectures[@]}"; do expected+=("$arch/tolvaren.dll"); done
for file in "${expected[@]}"; do
  grep -qx "$zip_name/$file" "$work/zip-files" || fail "$zip lacks $zip_name/$file"
done
echo "$zip: $(du -k "$zip" | cut -f1) KiB, DLLs for ${architectures[*]} with version $version"
echo "packages built and checked in $((SECONDS - start)) s"
