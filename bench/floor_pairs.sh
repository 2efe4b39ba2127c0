#!/usr/bin/env bash
# Pairs a build's tool with the floor of the design (bench/floor) on each
# form of the list, at each number of copies: the median time of each in
# ms, the median ratio tool / floor and its quartiles, one pinned pair a
# round, the list files written anew first. Prints a Markdown table.
#   bench/floor_pairs.sh BUILD LISTS   (LISTS holds COPIES/FORM/liste.txt, as
#                                       scripts/list_forms.sh and
#                                       bench/dropped_forms.sh make them;
#                                       ROUNDS=41, CORE=1, FORMS, COPIES)
set -euo pipefail

build=${1:?usage: bench/floor_pairs.sh BUILD LISTS}
lists=${2:?usage: bench/floor_pairs.sh BUILD LISTS}
rounds=${ROUNDS:-41}
core=${CORE:-1}
forms=${FORMS:-"iso iso-crlf utf8 utf8-bom-crlf utf16le-crlf ansi elided-iso elided-utf8 multi-utf8 abbrev-utf8"}
copies_list=${COPIES:-"1 16"}
letters=$lists/letters
printf 'aeinrstlo\n' >"$letters"
# The two programs copied anew, as an install writes them: a file that the
# linker wrote starts 2 to 3% slower from the page cache than its copy.
programs=$(mktemp -d)
trap 'rm -rf "$programs"' EXIT
cp "$build/mots" "$build/bench/floor" "$programs/"

echo "| list | copies | floor (ms) | tool (ms) | tool / floor | quartiles |"
echo "|---|---:|---:|---:|---:|---|"
for form in $forms; do
  for copies in $copies_list; do
    dir=$lists/$copies/$form
    cp "$dir/liste.txt" "$dir/liste.new" && mv "$dir/liste.new" "$dir/liste.txt"
    read -r floor tool ratio q1 q3 <<<"$(taskset -c "$core" "$build/bench/pairs" "$rounds" \
      -- "$build/bench/launch" "$dir" "$letters" "$lists/out-floor" "$programs/floor" \
      -- "$build/bench/launch" "$dir" "$letters" "$lists/out-tool" "$programs/mots")"
    echo "| $form | $copies | $floor | $tool | $ratio | $q1 to $q3 |"
  done
done
echo
echo "Processor: $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)."
