#!/usr/bin/env bash
# Instructions per input byte of one whole import (callgrind, as
# scripts/bench.sh counts them) for each shape of sight values the level file
# generator writes: usual (its default), short (right-aligned, 1 to 8
# characters), long (right-aligned, 9 or 10), left (left-aligned, 1 to 8) and
# negative. The 10 MB files go to bench/data, which is not committed.
#
#   bench/value_shapes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests valgrind >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j 2 --target tolvaren generate_level_file import_once >/dev/null

data=bench/data
mkdir -p "$data"
printf '%-10s %10s\n' values instr/byte
for shape in usual short long left negative; do
  file="$data/values-$shape-10MB.sdr"
  [ -f "$file" ] || build/bench/generate_level_file "$file" 10 1 "$shape"
  out=$(mktemp)
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=TolvarenBenchImport \
    --callgrind-out-file="$out" build/bench/import_once import "$file" >/dev/null 2>&1
  awk -v shape="$shape" -v bytes="$(stat -c %s "$file")" '/^totals:/ { printf "%-10s %10.2f\n", shape, $2 / bytes }' "$out"
  rm -f "$out"
done
