#!/usr/bin/env bash
# Prepares the default word list in DIR: Debian's French word list (package
# wfrench), converted from UTF-8 to ISO 8859-1, as DIR/liste.txt. A liste.txt
# that is already there is left as it is.
set -euo pipefail

dir=${1:?usage: scripts/prepare_list.sh DIR}
source=/usr/share/dict/french
list=$dir/liste.txt

mkdir -p "$dir"
[ -e "$list" ] && exit 0

if [ ! -r "$source" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "The French word list is missing: install the Debian package wfrench (sudo apt-get install wfrench)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q wfrench >/dev/null || { apt-get update -q >/dev/null && apt-get install -y -q wfrench >/dev/null; }
fi

iconv -f UTF-8 -t ISO-8859-1 "$source" >"$list.part"
mv "$list.part" "$list"
