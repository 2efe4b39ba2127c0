#!/usr/bin/env bash
# Measures whole runs of mots on the French list and on 4 and 16 copies of it,
# side by side with `wc -l` on the same file and with the straightforward
# search, and prints the figures as Markdown tables.
#   bench/run.sh            (RUNS=30 by default; BUILD and WORK name the folders)
# Needs hyperfine, valgrind and python3; the French list as `make run` makes it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-$build/lists}
runs=${RUNS:-30}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOTS_BENCH=ON -DMOTS_TESTS=OFF >/dev/null
cmake --build "$build" --parallel >/dev/null
mots=$build/mots
straightforward=$build/bench/mots_straightforward
launch=$build/bench/launch
wc=$(command -v wc)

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

# medians COMMAND...: hyperfine's medians, in milliseconds, of the commands,
# run side by side.
medians() {
  local json=$work/hyperfine.json
  hyperfine -N --warmup 5 --runs "$runs" --style none --export-json "$json" "$@" >/dev/null
  python3 -c 'import json, sys
print(" ".join("%.2f" % (r["median"] * 1000) for r in json.load(open(sys.argv[1]))["results"]))' "$json"
}
# run COPIES INPUT NAME PROGRAM [ARGUMENT...]: the command that hyperfine times.
run() { echo "$launch $work/$1 $2 $work/out-$3 ${*:4}"; }

instructions() {  # COPIES LETTERS PROGRAM
  (cd "$work/$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$3" <"$work/$2" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p')
}
peak_kb() {  # COPIES LETTERS PROGRAM
  (cd "$work/$1" && /usr/bin/time -f %M "$3" <"$work/$2" 2>&1 >/dev/null | tail -n 1)
}

echo "| list | bytes | wc -l (ms) | mots (ms) | mots / wc | mots, 499 letters (ms) | straightforward (ms) | straightforward, 499 letters (ms) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
declare -A time_of
for copies in 1 4 16; do
  bytes=$(stat -c %s "$work/$copies/liste.txt")
  read -r t_wc t_mots t_many <<<"$(medians "$(run "$copies" /dev/null wc "$wc" -l liste.txt)" \
    "$(run "$copies" "$work/9-letters" mots "$mots")" "$(run "$copies" "$work/499-letters" mots499 "$mots")")"
  saved_runs=$runs
  runs=$(( runs < 10 ? runs : 10 ))
  read -r t_plain t_plain_many <<<"$(medians "$(run "$copies" "$work/9-letters" plain "$straightforward")" \
    "$(run "$copies" "$work/499-letters" plain499 "$straightforward")")"
  runs=$saved_runs
  time_of[$copies]=$t_mots
  time_of[$copies-many]=$t_many
  time_of[$copies-wc]=$t_wc
  ratio=$(python3 -c "print('%.2f' % ($t_mots / $t_wc))")
  echo "| $copies x French | $bytes | $t_wc | $t_mots | $ratio | $t_many | $t_plain | $t_plain_many |"
done

echo
echo "| list | instructions | per byte | 499 letters / 9 letters | peak memory (KB) | memory / file |"
echo "|---|---:|---:|---:|---:|---:|"
declare -A instructions_of
for copies in 1 4 16; do
  bytes=$(stat -c %s "$work/$copies/liste.txt")
  count=$(instructions "$copies" 9-letters "$mots")
  many=$(instructions "$copies" 499-letters "$mots")
  instructions_of[$copies]=$count
  peak=$(peak_kb "$copies" 9-letters "$mots")
  python3 -c "print('| $copies x French | %d | %.2f | %.3f | %d | %.2f |' % ($count, $count / $bytes, $many / $count, $peak, $peak * 1024 / $bytes))"
done

echo
read -r t_empty <<<"$(medians "$(run 0 "$work/9-letters" empty "$mots")")"
i_empty=$(instructions 0 9-letters "$mots")
python3 - "$i_empty" "${instructions_of[1]}" "${instructions_of[4]}" "${instructions_of[16]}" \
  "$t_empty" "${time_of[1]}" "${time_of[4]}" "${time_of[16]}" <<'PY'
import sys
i0, i1, i4, i16, t0, t1, t4, t16 = map(float, sys.argv[1:])
print("| growth against 1 x French | instructions / linear | time / linear | time past an empty list's %.2f ms / linear |" % t0)
print("|---|---:|---:|---:|")
for n, i, t in ((4, i4, t4), (16, i16, t16)):
    print("| %d x French | %.3f | %.3f | %.3f |" % (n, i / (n * i1), t / (n * t1), (t - t0) / (n * (t1 - t0))))
PY
echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(uname -sr)."
echo "Times are hyperfine medians ($runs runs; 10 for the straightforward search), each command started by bench/launch, no shell."
