#!/usr/bin/env bash
# Runs the tool under valgrind's memcheck on the real list and on a hostile
# one (a binary file taken as a list), and fails on any memory error or leak.
#   tests/valgrind_runs.sh MOTS FRENCH_LIST
set -euo pipefail
mots=$1
french=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

check() {  # NAME LETTERS
  if ! (cd "$dir" && printf '%s\n' "$2" |
    valgrind -q --leak-check=full --error-exitcode=1 "$mots" >/dev/null 2>"$dir/$1.log"); then
    cat "$dir/$1.log"
    echo "valgrind: errors on the $1 list" >&2
    exit 1
  fi
  echo "valgrind: $1 list clean"
}

{ cat "$mots"; head -c 9000 /dev/zero | tr '\0' 'x'; printf 'ab\0 \r\x1A'; } >"$dir/liste.txt"
check hostile "$(printf 'aeinrstlo\xE9\x01')"
if [ ! -f "$french" ]; then
  echo "valgrind: $french is missing: the French word list could not be prepared" \
    "(it comes from the Debian package wfrench; see the test prepare_french_list)" >&2
  exit 1
fi
cp "$french" "$dir/liste.txt"
check french aeinrstlo
