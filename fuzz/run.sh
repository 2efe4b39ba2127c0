#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS seconds, 60 by
# default; stops with an error at the first finding.
#   fuzz/run.sh [SECONDS]      (BUILD names the build folder)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${BUILD:-$root/build-fuzz}

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTS_FUZZ=ON \
  -DMOTS_TESTS=OFF >/dev/null
cmake --build "$build" --parallel >/dev/null

for target in load search; do
  corpus=$build/corpus/$target findings=$build/findings/$target/
  mkdir -p "$corpus" "$findings"
  log=$build/$target.log
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target: finding, see $findings" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: $runs executions in $seconds s, no finding"
done
