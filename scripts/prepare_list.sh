#!/usr/bin/env bash
# Prepares the default word list in DIR: Debian's French word list (package
# wfrench), as Debian ships it (UTF-8), as DIR/liste.txt. A liste.txt that is
# already there is left as it is.
#   scripts/prepare_list.sh DIR
set -euo pipefail

dir=${1:?usage: scripts/prepare_list.sh DIR}
source=/usr/share/dict/french
list=$dir/liste.txt

mkdir -p "$dir"
[ -e "$list" ] && exit 0

if [ ! -r "$source" ]; then
  echo "mots: the French word list $source is missing: install the Debian package wfrench" \
    "(apt-get install wfrench, as root)" >&2
  exit 1
fi

cp "$source" "$list.part"
mv "$list.part" "$list"
