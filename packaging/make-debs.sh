#!/usr/bin/env bash
# Builds the Debian packages from a configured and built Linux tree:
#   packaging/make-debs.sh BUILD_DIR OUT_DIR
# BUILD_DIR must be configured with CMAKE_INSTALL_PREFIX=/usr (so that the
# libraries' folder is the multiarch one) and built. OUT_DIR receives
#   tolvaren_<version>_<arch>.deb         the plug-in, levelview, its man page
#                                         and documentation, the examples
#   tolvaren-dev_<version>_<arch>.deb     the headers, the CMake package and
#                                         tolvaren.pc
#   tolvaren-dbgsym_<version>_<arch>.deb  the debug symbols of the binaries,
#                                         by build ID
# Every date in them is SOURCE_DATE_EPOCH (required), so the same commit
# built the same way gives the same bytes. Dependencies come from
# dpkg-shlibdeps over every ELF file of the runtime package.
set -euo pipefail
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
cd "$(dirname "$0")/.."
source_dir="$(pwd)"
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH, e.g. to git log -1 --format=%ct}"
export SOURCE_DATE_EPOCH

fail() {
  echo "make-debs.sh: $*" >&2
  exit 1
}

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ "$prefix" = /usr ] || fail "$build is configured for $prefix, not /usr"
architecture="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
maintainer="$(cat packaging/debian/maintainer)"
changelog_date="$(date -u -R -d "@$SOURCE_DATE_EPOCH")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 022

# Everything the install rules put under /usr, then split as Debian does.
# Each package's tree is debian/<package> in the work folder, where
# dpkg-shlibdeps expects it.
runtime="$work/debian/tolvaren"
dev="$work/debian/tolvaren-dev"
dbgsym="$work/debian/tolvaren-dbgsym"
DESTDIR="$runtime" cmake --install "$build" >/dev/null
mkdir -p "$dev/usr/lib/$multiarch" "$dbgsym"
move_to_dev() {
  [ -e "$runtime/$1" ] || fail "nothing installed at /$1"
  mkdir -p "$(dirname "$dev/$1")"
  mv "$runtime/$1" "$dev/$1"
}
move_to_dev usr/include
move_to_dev "usr/lib/$multiarch/cmake"
move_to_dev "usr/lib/$multiarch/pkgconfig"
while IFS= read -r archive; do
  move_to_dev "${archive#"$runtime"/}"
done < <(find "$runtime" -name '*.a' | LC_ALL=C sort)
# The copyright file below holds the licence.
rm "$runtime/usr/share/doc/tolvaren/LICENSE"

# Manual pages and the upstream changelog compressed as Debian keeps them,
# without gzip's own time stamp and name.
find "$runtime/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
gzip -9n "$runtime/usr/share/doc/tolvaren/CHANGELOG.md"

# A text as the replacement of sed's s|...|...| command: dependencies hold
# alternatives ("libblas3 | libblas.so.3"), which would end it early.
sed_text() { printf '%s' "$1" | sed -e 's/[|&\\]/\\&/g'; }
fill() {  # the placeholders of packaging/debian's templates
  sed -e "s|@VERSION@|$version|g" -e "s|@MAINTAINER@|$maintainer|g" \
    -e "s|@DATE@|$changelog_date|g" -e "s|@ARCHITECTURE@|$architecture|g" "$@"
}
for package in tolvaren tolvaren-dev; do
  docs="$work/debian/$package/usr/share/doc/$package"
  mkdir -p "$docs"
  fill packaging/debian/copyright > "$docs/copyright"
  fill packaging/debian/changelog.in | gzip -9n > "$docs/changelog.gz"
done

# Debug symbols apart: each ELF file of the runtime package is stripped as
# dh_strip does and its symbols go to /usr/lib/debug/.build-id/.
build_ids=()
elf_files=()
is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
while IFS= read -r binary; do
  is_elf "$binary" || continue
  id="$(readelf -n "$binary" | sed -n 's/^ *Build ID: //p')"
  [ -n "$id" ] || fail "${binary#"$runtime"} has no build ID"
  debug="$dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections "$binary" "$debug"
  chmod 0644 "$debug"
  if [ -x "$binary" ] && [[ "$binary" != *.so* ]]; then
    strip --remove-section=.comment --remove-section=.note "$binary"
  else
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$binary"
  fi
  objcopy --add-gnu-debuglink="$debug" "$binary"
  build_ids+=("$id")
  elf_files+=("$binary")
done < <(find "$runtime" -type f | LC_ALL=C sort)
[ ${#build_ids[@]} -gt 0 ] || fail "no ELF file in the runtime package"
mkdir -p "$dbgsym/usr/share/doc"
ln -s tolvaren "$dbgsym/usr/share/doc/tolvaren-dbgsym"

# The runtime package's dependencies: dpkg-shlibdeps reads debian/control
# and finds a package's root by its DEBIAN folder.
mkdir "$runtime/DEBIAN" "$dev/DEBIAN" "$dbgsym/DEBIAN"
printf 'Source: tolvaren\n\nPackage: tolvaren\nArchitecture: any\n' > "$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O "${elf_files[@]#"$work"/}" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

for package in tolvaren tolvaren-dev tolvaren-dbgsym; do
  root="$work/debian/$package"
  # Owners and times are the archive's: root, and the commit's time.
  find "$root" -type d -exec chmod 0755 {} +
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 -r md5sum) > "$root/DEBIAN/md5sums"
  # Installed-Size as dpkg-gencontrol counts it: KiB per file, 1 per other entry.
  size="$(find "$root" ! -path "$root/DEBIAN*" ! -path "$root" -printf '%y %s\n' |
    awk '$1 == "f" {s += int(($2 + 1023) / 1024); next} {s += 1} END {print s}')"
  awk -v RS= -v package="$package" '$2 == package {print; exit}' packaging/debian/control.in | fill |
    sed -e "s|@INSTALLED_SIZE@|$size|" -e "s|@SHLIBS_DEPENDS@|$(sed_text "$depends")|" \
      -e "s|@BUILD_IDS@|${build_ids[*]}|" > "$root/DEBIAN/control"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${package}_${version}_$architecture.deb" >/dev/null
done
