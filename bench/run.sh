#!/usr/bin/env bash
# Measures whole runs of mots on the French list and on 4 and 16 copies of
# it, on each kernel the processor has (the best, SSSE3 on x86, and the
# portable build): paired with the floor of the design (bench/floor) and with
# `wc -l` on the same file, each pair pinned to one core; a run whose output
# is a pseudo-terminal against the same run to a file, with its write calls;
# the instructions of a whole run by phase (callgrind); and the peak memory.
# Prints the figures as Markdown tables.
#   bench/run.sh     (ROUNDS=41 pairs by default; CORE=1 the core; BUILD and WORK name the folders)
# Needs valgrind, python3, strace, taskset and GNU time; the French list as
# ./run.sh makes it; the floor needs x86-64 with AVX2.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-$build/lists}
rounds=${ROUNDS:-41}
core=${CORE:-1}
wc=$(command -v wc)

# build_in DIR FLAGS: a Release build of the tool and the bench tools.
build_in() {
  cmake -S "$root" -B "$1" -DCMAKE_BUILD_TYPE=Release -DMOTS_BENCH=ON -DMOTS_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$2" >/dev/null
  cmake --build "$1" --parallel >/dev/null
}
build_in "$build" ""
paths="best"
declare -A mots_of=([best]=$build/mots)
if [[ $(uname -m) == x86_64 ]]; then
  build_in "$build-ssse3" '-DMOTS_KERNEL_CAP=\"ssse3\"'
  paths="$paths ssse3"
  mots_of[ssse3]=$build-ssse3/mots
fi
build_in "$build-portable" "-DMOTS_PORTABLE"
paths="$paths portable"
mots_of[portable]=$build-portable/mots
pairs=$build/bench/pairs
launch=$build/bench/launch
floor=$build/bench/floor

"$root/scripts/prepare_list.sh" "$work/1"
mkdir -p "$work/0" && : >"$work/0/liste.txt"  # what a run costs before any list
for copies in 4 16; do
  mkdir -p "$work/$copies"
  if [ ! -e "$work/$copies/liste.txt" ]; then
    for _ in $(seq "$copies"); do cat "$work/1/liste.txt"; done >"$work/$copies/liste.txt"
  fi
done
printf 'aeinrstlo\n' >"$work/9-letters"
printf 'aeinrstlo%s\n' "$(printf '.%.0s' $(seq 490))" >"$work/499-letters"

# paired COPIES INPUT_A PROGRAM_A INPUT_B PROGRAM_B: rounds of A then B on one
# core; prints the median of A and of B (ms), the median ratio B / A and its
# quartiles. PROGRAM_A "wc" is `wc -l liste.txt`.
paired() {
  local a=("$launch" "$work/$1" "$2" "$work/out-a" "$3")
  [ "$3" = wc ] && a=("$launch" "$work/$1" /dev/null "$work/out-a" "$wc" -l liste.txt)
  taskset -c "$core" "$pairs" "$rounds" -- "${a[@]}" -- "$launch" "$work/$1" "$4" "$work/out-b" "$5"
}
callgrind() {  # COPIES LETTERS PROGRAM OUT
  (cd "$work/$1" && valgrind --tool=callgrind --callgrind-out-file="$4" "$3" <"$work/$2" >/dev/null 2>&1)
}
peak_kb() {  # COPIES LETTERS PROGRAM: the median of seven runs
  for _ in 1 2 3 4 5 6 7; do
    (cd "$work/$1" && /usr/bin/time -f %M "$3" <"$work/$2" 2>&1 >/dev/null | tail -n 1)
  done | sort -n | sed -n 4p
}

echo "Whole runs, paired on core $core: $rounds rounds of the floor (or \`wc -l liste.txt\`) then mots, 9 letters; the median of each, and the median of the rounds' ratios with its quartiles (the machine's noise)."
echo
echo "| path | list | floor (ms) | mots (ms) | mots / floor | quartiles | wc -l (ms) | mots / wc | quartiles |"
echo "|---|---|---:|---:|---:|---|---:|---:|---|"
for path in $paths; do
  mots=${mots_of[$path]}
  for copies in 1 4 16; do
    [ "$path" != best ] && [ "$copies" != 1 ] && continue
    read -r t_floor t_mots r q1 q3 <<<"$(paired "$copies" "$work/9-letters" "$floor" "$work/9-letters" "$mots")"
    read -r t_wc _ r_wc w1 w3 <<<"$(paired "$copies" /dev/null wc "$work/9-letters" "$mots")"
    echo "| $path | $copies x French | $t_floor | $t_mots | $r | $q1 to $q3 | $t_wc | $r_wc | $w1 to $w3 |"
  done
done

echo
echo "The progress marks on a terminal: the best path on the French list with its output on a pseudo-terminal, read as fast as it comes, against the same run to a file ($rounds pairs), and the write calls of the terminal run (strace -c)."
echo
echo "| to a file (ms) | to a terminal (ms) | terminal / file | quartiles | write calls |"
echo "|---:|---:|---:|---|---:|"
read -r t_file t_pty r q1 q3 calls <<<"$(taskset -c "$core" python3 "$root/bench/pty_run.py" "$rounds" "$work/1" "$work/9-letters" "${mots_of[best]}")"
echo "| $t_file | $t_pty | $r | $q1 to $q3 | $calls |"

echo
echo "Instructions of a whole run (callgrind), by phase: the load (count_lines), the walk of the search (find_candidates), the candidates (take_words, test_words), the set of found words (its tree and the allocator), and start-up with the rest."
echo
echo "| path | list | letters | instructions | per byte | load | walk | candidates | set | start-up and the rest | peak memory (KB) | memory / file |"
echo "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
profile=$(mktemp)
trap 'rm -f "$profile"' EXIT
for path in $paths; do
  mots=${mots_of[$path]}
  for copies in 1 4 16; do
    [ "$path" != best ] && [ "$copies" != 1 ] && continue
    for letters in 9 499; do
      [ "$letters" = 499 ] && [ "$copies" != 1 ] && continue
      bytes=$(stat -c %s "$work/$copies/liste.txt")
      callgrind "$copies" "$letters-letters" "$mots" "$profile"
      peak=$(peak_kb "$copies" "$letters-letters" "$mots")
      callgrind_annotate --inclusive=no "$profile" 2>/dev/null |
        python3 -c '
import re, sys
path, copies, letters, byte_count, peak = sys.argv[1:]
phases = {"load": 0, "walk": 0, "candidates": 0, "set": 0}
total = 0
for line in sys.stdin:
    m = re.match(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$", line)
    if not m:
        continue
    count, name = int(m.group(1).replace(",", "")), m.group(2)
    if "PROGRAM TOTALS" in name:
        total = count
    elif "count_lines_" in name:
        phases["load"] += count
    elif "find_candidates_" in name:
        phases["walk"] += count
    elif "take_words" in name or "test_words" in name:
        phases["candidates"] += count
    elif re.search(r"_Rb_tree|malloc|free|operator new|operator delete", name):
        phases["set"] += count
rest = total - sum(phases.values())
print("| %s | %s x French | %s | %d | %.2f | %d | %d | %d | %d | %d | %s | %.2f |" % (
    path, copies, letters, total, total / int(byte_count), phases["load"], phases["walk"],
    phases["candidates"], phases["set"], rest, peak, int(peak) * 1024 / int(byte_count)))
' "$path" "$copies" "$letters" "$bytes" "$peak"
    done
  done
done

echo
kernel=$(cd "$work/1" && "$build/bench/kernel_name")
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(uname -sr); best path here: $kernel."
echo "Each command is started by bench/launch, with no shell, its output to a file."
