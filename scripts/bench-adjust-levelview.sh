#!/usr/bin/env bash
# Times levelview --adjust end to end (the plug-in's import, the reduction,
# the network's adjustment with all standard deviations, and the output
# with every point's adjusted height) on grid networks written as level
# files by bench/generate_grid_network.cpp, and prints the wall time and
# peak memory, beside the same files shown without --adjust (the import and
# the reduction alone, which the adjustment reads twice). Not a test: the figures depend on the machine.
#   scripts/bench-adjust-levelview.sh [BUILD_DIR] [SIDE...]
# SIDE 100, 317, 837: 10,000, 100,489 and 700,569 points.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(100 317 837)
format=${BENCH_FORMAT:-table}
cmake --build "$build" -j2 --target levelview generate_grid_network >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%9s %10s %8s %10s %8s %10s %14s %16s\n' points file_MiB format wall_s cpu_s peak_MiB plain_wall_s plain_peak_MiB
for side in "${sides[@]}"; do
  "$build/bench/generate_grid_network" "$work/grid.sdr" "$side" >/dev/null
  log="$work/time.log"
  # --sigma as the generator's errors (about 1.46 mm/sqrt(km), as adjust_benchmark).
  /usr/bin/time -v "$build/levelview" --adjust --sigma 1.46 --format "$format" --control "$work/grid.csv" "$work/grid.sdr" \
    >/dev/null 2>"$log" || { tail -5 "$log"; exit 1; }
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  cpu=$(awk -F': ' '/User time|System time/ { total += $2 } END { printf "%.2f", total }' "$log")
  /usr/bin/time -v "$build/levelview" --format "$format" --control "$work/grid.csv" "$work/grid.sdr" \
    >/dev/null 2>"$log" || { tail -5 "$log"; exit 1; }
  plain_wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  plain_peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  size=$(stat -c %s "$work/grid.sdr")
  printf '%9d %10d %8s %10s %8s %10d %14s %16d\n' $((side * side)) $((size / 1048576)) "$format" "$wall" "$cpu" \
    $((peak / 1024)) \
    "$plain_wall" $((plain_peak / 1024))
  rm -f "$work"/grid*
done
