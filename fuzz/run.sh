#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), each on every kernel of this processor (the
# one it picks, and each one that the choice passes over), and runs them all
# side by side for SECONDS seconds, 60 by default; fails at the first
# finding, which it leaves in build-fuzz/findings/. Inputs are of up to
# 20000 bytes: a list of about that much, whose reads and, now and then, a
# repetition over two or three 64 KiB blocks the input's last 13 bytes
# choose (fuzz/fuzz_reads.h).
#   fuzz/run.sh [SECONDS]      (BUILD names the build folder)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${BUILD:-$root/build-fuzz}

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTS_FUZZ=ON \
  -DMOTS_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null

# load_fuzzer, load_fuzzer_portable, search_fuzzer_ssse3...
names=()
for fuzzer in "$build"/fuzz/*_fuzzer "$build"/fuzz/*_fuzzer_*; do
  [ -x "$fuzzer" ] && names+=("$(basename "$fuzzer")")
done
declare -A pid_of
for name in "${names[@]}"; do
  target=${name%%_fuzzer*}
  corpus=$build/corpus/$name findings=$build/findings/$name/
  mkdir -p "$corpus" "$findings"
  "$build/fuzz/$name" -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" "$root/fuzz/corpus/$target" >"$build/$name.log" 2>&1 &
  pid_of[$name]=$!
done
status=0
for name in "${names[@]}"; do
  if ! wait "${pid_of[$name]}"; then
    tail -n 40 "$build/$name.log"
    echo "$name: finding or failure, see $build/findings/$name/ and $build/$name.log" >&2
    status=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log")
  echo "$name: $runs executions in $seconds s, no finding"
done
exit "$status"
