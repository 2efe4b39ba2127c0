#!/usr/bin/env bash
# Measures whole runs of mots on the French list and on 4 and 16 copies of
# it, on each kernel the processor has (the best, SSSE3 on x86, and the
# portable build), side by side with `wc -l` on the same file, and prints the
# figures as Markdown tables.
#   bench/run.sh            (ROUNDS=41 pairs by default; BUILD and WORK name the folders)
# Needs valgrind, python3 and GNU time; the French list as ./run.sh makes it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-$build/lists}
rounds=${ROUNDS:-41}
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

# paired COPIES INPUT_A PROGRAM_A INPUT_B PROGRAM_B [ARGUMENT...]: rounds of
# A then B; prints the median of A and of B (ms), the median ratio B / A and
# its quartiles. PROGRAM_A "wc" is `wc -l liste.txt`.
paired() {
  local a=("$launch" "$work/$1" "$2" "$work/out-a" "$3")
  [ "$3" = wc ] && a=("$launch" "$work/$1" /dev/null "$work/out-a" "$wc" -l liste.txt)
  "$pairs" "$rounds" -- "${a[@]}" -- "$launch" "$work/$1" "$4" "$work/out-b" "$5"
}
instructions() {  # COPIES LETTERS PROGRAM
  (cd "$work/$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$3" <"$work/$2" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p')
}
peak_kb() {  # COPIES LETTERS PROGRAM
  (cd "$work/$1" && /usr/bin/time -f %M "$3" <"$work/$2" 2>&1 >/dev/null | tail -n 1)
}
ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

echo "Whole runs against \`wc -l liste.txt\`, paired: $rounds rounds of wc then mots, the median of each and of their ratio, with its quartiles (the machine's noise)."
echo
echo "| path | list | wc -l (ms) | mots (ms) | mots / wc | quartiles | 499 letters / 9 letters |"
echo "|---|---|---:|---:|---:|---|---:|"
declare -A time_of
for path in $paths; do
  mots=${mots_of[$path]}
  for copies in 1 4 16; do
    [ "$path" != best ] && [ "$copies" != 1 ] && continue
    read -r t_wc t_mots r q1 q3 <<<"$(paired "$copies" /dev/null wc "$work/9-letters" "$mots")"
    read -r _ _ many _ _ <<<"$(paired "$copies" "$work/9-letters" "$mots" "$work/499-letters" "$mots")"
    time_of[$path-$copies]=$t_mots
    echo "| $path | $copies x French | $t_wc | $t_mots | $r | $q1 to $q3 | $many |"
  done
done
read -r _ t_empty _ _ _ <<<"$(paired 0 /dev/null wc "$work/9-letters" "${mots_of[best]}")"

echo
echo "| path | list | bytes | instructions | per byte | 499 letters / 9 letters | peak memory (KB) | memory / file |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
declare -A instructions_of
for path in $paths; do
  mots=${mots_of[$path]}
  for copies in 1 4 16; do
    [ "$path" != best ] && [ "$copies" != 1 ] && continue
    bytes=$(stat -c %s "$work/$copies/liste.txt")
    count=$(instructions "$copies" 9-letters "$mots")
    many=$(instructions "$copies" 499-letters "$mots")
    instructions_of[$path-$copies]=$count
    peak=$(peak_kb "$copies" 9-letters "$mots")
    python3 -c "print('| $path | $copies x French | $bytes | %d | %.2f | %.3f | %d | %.2f |' % ($count, $count / $bytes, $many / $count, $peak, $peak * 1024 / $bytes))"
  done
done

echo
python3 - "${instructions_of[best-1]}" "${instructions_of[best-4]}" "${instructions_of[best-16]}" \
  "$t_empty" "${time_of[best-1]}" "${time_of[best-4]}" "${time_of[best-16]}" <<'PY'
import sys
i1, i4, i16, t0, t1, t4, t16 = map(float, sys.argv[1:])
print("| growth against 1 x French (best path) | instructions / linear | time past an empty list's %.2f ms / linear |" % t0)
print("|---|---:|---:|")
for n, i, t in ((4, i4, t4), (16, i16, t16)):
    print("| %d x French | %.3f | %.3f |" % (n, i / (n * i1), (t - t0) / (n * (t1 - t0))))
PY
echo
kernel=$(cd "$work/1" && "$build/bench/kernel_name")
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(uname -sr); best path here: $kernel."
echo "Each command is started by bench/launch, with no shell, its output to a file."
