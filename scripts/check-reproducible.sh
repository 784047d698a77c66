#!/usr/bin/env bash
# Packages the checked-out commit twice, each time from fresh build folders
# at different places, and compares the packages byte for byte:
#   scripts/check-reproducible.sh [WORK_FOLDER]     (default build-reproducible/)
# The Wine run of the sample host is left out (package.sh checks it).
# Exit status 0 when every .deb and zip is identical; otherwise the files
# that differ are named (diffoscope, if installed, shows how).
set -euo pipefail
cd "$(dirname "$0")/.."
work="${1:-build-reproducible}"
rm -rf "$work"
mkdir -p "$work"
for run in first second; do
  TOLVAREN_PACKAGE_WINE=0 bash scripts/package.sh "$work/$run-build" "$work/$run-dist" > "$work/$run.log" ||
    { cat "$work/$run.log"; exit 1; }
done

status=0
count=0
for package in "$work"/first-dist/*; do
  name="$(basename "$package")"
  count=$((count + 1))
  if cmp -s "$package" "$work/second-dist/$name"; then
    echo "identical: $name ($(sha256sum "$package" | cut -c1-16))"
  else
    echo "DIFFERENT: $name" >&2
    status=1
  fi
done
[ "$count" -gt 0 ] || { echo "no packages were built" >&2; exit 1; }
[ "$(ls "$work/first-dist" | wc -l)" = "$(ls "$work/second-dist" | wc -l)" ] || { echo "the runs built different sets of files" >&2; status=1; }
exit $status
