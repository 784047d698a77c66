#!/usr/bin/env bash
# levelview's formats against the bare import of the same level file, in
# fresh processes, the file in the page cache and the output to /dev/null:
#   ratio     fastest wall time of levelview in the format / fastest wall
#             time of build/bench/import_once (the import into a sink that
#             does nothing), out of REPEATS runs each, interleaved (limits: 5
#             for table, JSON and CSV, 8 for HTML)
#   peak RSS  levelview's peak resident memory (target <= file size + 64 MiB)
#   cpu       user + system time of one run, all threads; divided by the
#             cores and the import's time, the ratio no scheduling can beat
#             on this machine ("floor")
#
#   scripts/bench-levelview.sh [MEGABYTES [REPEATS]]   100 MB and 7 repeats by default
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes="${1:-100}"
repeats="${2:-7}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVAREN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j 2 --target levelview generate_level_file import_once >/dev/null

file="bench/data/level-${megabytes}MB.sdr"
mkdir -p bench/data
[ -f "$file" ] || build/bench/generate_level_file "$file" "$megabytes" 1
cat "$file" >/dev/null  # into the page cache
bytes=$(stat -c %s "$file")

seconds() {  # wall time of one run of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
fastest() { sort -g | head -1; }

peakFile=$(mktemp)
trap 'rm -f "$peakFile"' EXIT
declare -A times
formats=(table json csv html)
for ((i = 0; i < repeats; i++)); do
  times[import]+="$(seconds build/bench/import_once import "$file") "
  for format in "${formats[@]}"; do
    times[$format]+="$(seconds build/levelview --format "$format" "$file") "
  done
done
import=$(echo "${times[import]}" | tr ' ' '\n' | grep . | fastest)

echo "levelview, $(basename "$file") ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB), fastest of $repeats;" \
  "machine load $(cut -d' ' -f1-3 /proc/loadavg)"
cores=$(nproc)
printf '%-8s %9s %7s %8s %7s %14s %10s\n' format seconds ratio cpu floor "peak RSS MiB" "limit MiB"
printf '%-8s %9.3f %7s %8s %7s %14s %10s\n' import "$import" 1.00 - - - -
for format in "${formats[@]}"; do
  best=$(echo "${times[$format]}" | tr ' ' '\n' | grep . | fastest)
  /usr/bin/time -o "$peakFile" -f '%M %U %S' build/levelview --format "$format" "$file" >/dev/null 2>&1 || true
  read -r peak user system < <(tail -1 "$peakFile")
  awk -v f="$format" -v t="$best" -v i="$import" -v p="$peak" -v b="$bytes" -v u="$user" -v s="$system" -v n="$cores" 'BEGIN {
    printf "%-8s %9.3f %7.2f %8.2f %7.2f %14.1f %10.1f\n", f, t, t / i, u + s, (u + s) / n / i, p / 1024, b / 1048576 + 64 }'
done
