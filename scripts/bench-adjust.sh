#!/usr/bin/env bash
# Times the network adjustment library end to end (build, factor, solve,
# the standard deviations of all points, statistics, spreading) on grid
# networks of 10,000, 100,000 and 700,000 points and prints a table with
# the peak memory. Not a test: the figures depend on the machine.
#   scripts/bench-adjust.sh [BUILD_DIR] [SIDE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(100 317 837)
cmake --build "$build" -j2 --target adjust_benchmark >/dev/null
printf '%9s %10s %8s %8s %8s %10s %10s\n' points sections build_s adjust_s total_s wall_s peak_MiB
for side in "${sides[@]}"; do
  log=$(mktemp)
  /usr/bin/time -v "$build/bench/adjust_benchmark" "$side" >"$log" 2>&1
  points=$(sed -n 's/^points \([0-9]*\) sections \([0-9]*\).*/\1/p' "$log")
  sections=$(sed -n 's/^points \([0-9]*\) sections \([0-9]*\).*/\2/p' "$log")
  read -r build_s adjust_s total_s < <(sed -n 's/^seconds: build \([0-9.]*\) adjust \([0-9.]*\) spread [0-9.]* total \([0-9.]*\)/\1 \2 \3/p' "$log")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  printf '%9s %10s %8s %8s %8s %10s %10d\n' "$points" "$sections" "$build_s" "$adjust_s" "$total_s" "$wall" $((peak / 1024))
  rm -f "$log"
done
