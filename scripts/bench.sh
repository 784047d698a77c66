#!/usr/bin/env bash
# Generates level files of 1, 10 and 100 MB (bench/data, not committed) and
# prints the import benchmark table:
#   import ms, floor ms  CPU time of a whole import through the plug-in's table
#                        into a sink that does nothing, and of reading the file
#                        into a fresh buffer and counting its LFs: the fastest
#                        and the median of repetitions interleaved at random
#                        (Google Benchmark)
#   ratio                import / floor
#   instr/byte           instructions of one whole import per input byte
#                        (callgrind, exact)
#   peak RSS             peak memory of a process that imports the file once,
#                        against the limit: file size + 16 MiB
# then time per MB at 100 MB against 10 MB, and the fresh-process comparison
# for 100 MB (alternating pairs of processes, median ratio of wall times):
# once as the plug-in runs (its buffer asks for huge pages), once with huge
# pages switched off for the importing process, so that its buffer has the
# floor's 4 KiB pages and the ratio shows what the parsing costs.
#
#   scripts/bench.sh [PAIRS]     PAIRS of fresh processes, 9 by default
set -euo pipefail
cd "$(dirname "$0")/.."

pairs="${1:-9}"
scripts/install-deps.sh --tests valgrind
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVAREN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j 2 --target tolvaren generate_level_file import_benchmark import_once >/dev/null

data=bench/data
mkdir -p "$data"
files=()
for size in 1 10 100; do
  file="$data/level-${size}MB.sdr"
  [ -f "$file" ] || build/bench/generate_level_file "$file" "$size" 1
  files+=("$file")
done

echo "machine load before: $(cut -d' ' -f1-3 /proc/loadavg)"

csv=$(build/bench/import_benchmark --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv --benchmark_min_time=0.2 "${files[@]}" 2>/dev/null)
statistic() {  # statistic min|median KIND FILE -> CPU time in ms
  echo "$csv" | awk -F, -v name="\"$2/$(basename "$3")_$1\"" '$1 == name { print $4 }'
}

instructions() {  # instructions of one whole import
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=TolvarenBenchImport \
    --callgrind-out-file="$out" build/bench/import_once import "$1" >/dev/null 2>&1
  awk '/^totals:/ { print $2 }' "$out"
  rm -f "$out"
}

printf '\n%-16s %6s %21s %21s %6s %11s %13s %10s\n' file MB "import ms min/median" "floor ms min/median" ratio \
  instr/byte "peak RSS MiB" "limit MiB"
declare -A perMb
for file in "${files[@]}"; do
  bytes=$(stat -c %s "$file")
  import=$(statistic min import "$file")
  floor=$(statistic min floor "$file")
  importMedian=$(statistic median import "$file")
  floorMedian=$(statistic median floor "$file")
  count=$(instructions "$file")
  peak=$(build/bench/import_once peak "$file")
  perMb[$file]=$(awk -v t="$import" -v b="$bytes" 'BEGIN { print t / (b / 1e6) }')
  awk -v f="$(basename "$file")" -v b="$bytes" -v i="$import" -v im="$importMedian" -v fl="$floor" \
    -v fm="$floorMedian" -v c="$count" -v p="$peak" 'BEGIN {
    printf "%-16s %6.1f %10.2f/%-10.2f %10.2f/%-10.2f %6.2f %11.2f %13.1f %10.1f\n", f, b / 1e6, i, im, fl, fm,
      i / fl, c / b, p / 1024, b / 1048576 + 16 }'
done

echo
awk -v small="${perMb[$data/level-10MB.sdr]}" -v large="${perMb[$data/level-100MB.sdr]}" 'BEGIN {
  printf "time per MB (fastest): %.3f ms at 10 MB, %.3f ms at 100 MB, ratio %.3f (target <= 1.25)\n", small,
    large, large / small }'
echo
echo "fresh processes, 100 MB, $pairs alternating pairs (wall time):"
build/bench/import_once compare "$data/level-100MB.sdr" "$pairs" | tail -1
echo "the same, the importing process without huge pages:"
build/bench/import_once compare "$data/level-100MB.sdr" "$pairs" import-4k | tail -1
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/bench-levelview.sh 100
