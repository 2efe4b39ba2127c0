#!/usr/bin/env bash
# Pairs this tree's tool with the tool of another revision, and each form of
# the French list with its ISO 8859-1 form: the French list in ISO 8859-1
# with LF and with CR LF, in UTF-8 as Debian ships it, in UTF-8 with a mark
# and CR LF (Notepad's "UTF-8 with BOM"), in UTF-16 little-endian with its
# mark and CR LF (Notepad's "Unicode") and big-endian with its mark, in ANSI
# (Windows-1252, its oe ligatures and apostrophes as 0x9C and 0x92), and in
# ISO 8859-1 with three lines of bytes A0-BF near its start; each at
# 1 and 16 copies, on each path the processor has (best, SSSE3 on x86, and
# portable). Each pair runs on one core, one command then the other, so that
# both meet the same state of the machine; the ratio is the median of the
# rounds' ratios, with its quartiles. Prints Markdown tables.
#   bench/compare.sh [REVISION]   (the revision to pair with, HEAD by default;
#                                  ROUNDS=41, CORE=1, FORMS and COPIES narrow the run)
# Needs the French list (wfrench), iconv, valgrind and taskset.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-HEAD}
build=${BUILD:-$root/build-compare}
work=$build/lists
rounds=${ROUNDS:-41}
core=${CORE:-1}
forms=${FORMS:-"iso iso-crlf utf8 utf8-bom-crlf utf16le-crlf utf16be ansi iso-strays"}
copies_list=${COPIES:-"1 16"}

# build_in DIR SOURCE FLAGS: a Release build of the tool (and the bench tools).
build_in() {
  cmake -S "$2" -B "$1" -DCMAKE_BUILD_TYPE=Release -DMOTS_BENCH=ON -DMOTS_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$3" >/dev/null
  cmake --build "$1" --parallel 8 >/dev/null
}
old_source=$build/old-source
rm -rf "$old_source"
git -C "$root" worktree prune
git -C "$root" worktree add -q --detach "$old_source" "$base"
trap 'git -C "$root" worktree remove --force "$old_source"' EXIT

paths="best"
if [[ $(uname -m) == x86_64 ]]; then paths="$paths ssse3"; fi
paths="$paths portable"
flags_of() {
  case $1 in
    best) echo "" ;;
    ssse3) echo '-DMOTS_KERNEL_CAP=\"ssse3\"' ;;
    portable) echo "-DMOTS_PORTABLE" ;;
  esac
}
for path in $paths; do
  build_in "$build/new-$path" "$root" "$(flags_of "$path")"
  build_in "$build/old-$path" "$old_source" "$(flags_of "$path")"
done
launch=$build/new-best/bench/launch
pairs=$build/new-best/bench/pairs

# The forms of the list, each at each number of copies.
for copies in $copies_list; do
  "$root/scripts/list_forms.sh" "$work/$copies" "$copies"
done
printf 'aeinrstlo\n' >"$work/letters"

# paired DIR_A PROGRAM_A DIR_B PROGRAM_B: prints the medians (ms), the median
# ratio B / A and its quartiles.
paired() {
  taskset -c "$core" "$pairs" "$rounds" -- "$launch" "$1" "$work/letters" "$work/out-a" "$2" \
    -- "$launch" "$3" "$work/letters" "$work/out-b" "$4"
}
instructions() {  # DIR PROGRAM
  (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$2" <"$work/letters" 2>&1 \
    >/dev/null | sed -n 's/.*Collected : //p')
}
peak_kb() {  # DIR PROGRAM: the median of seven runs
  for _ in 1 2 3 4 5 6 7; do
    (cd "$1" && /usr/bin/time -f %M "$2" <"$work/letters" 2>&1 >/dev/null | tail -n 1)
  done | sort -n | sed -n 4p
}

echo "This tree against $base ($(git -C "$root" rev-parse --short "$base")), and each form against the ISO 8859-1 list with LF, both with this tree's tool: $rounds pinned pairs on core $core, 9 letters; medians in ms, the median ratio with its quartiles; instructions by callgrind; peak memory, the median of seven runs."
echo
echo "| path | list | copies | old (ms) | new (ms) | new / old | quartiles | ISO LF (ms) | this form / ISO LF | quartiles | instructions old | new | peak KB | memory / ISO LF file |"
echo "|---|---|---:|---:|---:|---:|---|---:|---:|---|---:|---:|---:|---:|"
for path in $paths; do
  new=$build/new-$path/mots
  old=$build/old-$path/mots
  for form in $forms; do
    for copies in $copies_list; do
      dir=$work/$copies/$form
      iso=$work/$copies/iso
      read -r t_old t_new r q1 q3 <<<"$(paired "$dir" "$old" "$dir" "$new")"
      if [ "$form" = iso ]; then
        t_iso=$t_new f="1" f1="" f3=""
      else
        read -r t_iso _ f f1 f3 <<<"$(paired "$iso" "$new" "$dir" "$new")"
      fi
      i_old=$(instructions "$dir" "$old")
      i_new=$(instructions "$dir" "$new")
      peak=$(peak_kb "$dir" "$new")
      per=$(python3 -c "import sys; print('%.2f' % (int(sys.argv[1]) * 1024 / int(sys.argv[2])))" \
        "$peak" "$(stat -c %s "$iso/liste.txt")")
      echo "| $path | $form | $copies | $t_old | $t_new | $r | $q1 to $q3 | $t_iso | $f | ${f1:+$f1 to $f3} | $i_old | $i_new | $peak | $per |"
    done
  done
done
echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(uname -sr)."
