#!/usr/bin/env bash
# Writes lists whose lines are dropped in large numbers, made from Debian's
# French word list (package wfrench), as DIR/FORM/liste.txt, COPIES times
# over (1 by default):
#   elided-iso   each word followed by l' and the word, ISO 8859-1
#   elided-utf8  the same in UTF-8
#   multi-utf8   every other word followed by "le " and the word, UTF-8
#   abbrev-utf8  after every fifth word, its first three letters and a
#                period, UTF-8
# A form already there is left as it is.
#   bench/dropped_forms.sh DIR [COPIES]
set -euo pipefail

dir=${1:?usage: bench/dropped_forms.sh DIR [COPIES]}
copies=${2:-1}
source=/usr/share/dict/french
if [ ! -r "$source" ]; then
  echo "mots: the French word list $source is missing: install the Debian package wfrench" >&2
  exit 1
fi

lines() {  # FORM
  case $1 in
    elided-iso) python3 "$(dirname "$0")/dropped_forms.py" elided <"$source" | iconv -f UTF-8 -t ISO-8859-1//TRANSLIT ;;
    elided-utf8) python3 "$(dirname "$0")/dropped_forms.py" elided <"$source" ;;
    multi-utf8) python3 "$(dirname "$0")/dropped_forms.py" multi <"$source" ;;
    abbrev-utf8) python3 "$(dirname "$0")/dropped_forms.py" abbrev <"$source" ;;
  esac
}

for form in elided-iso elided-utf8 multi-utf8 abbrev-utf8; do
  list=$dir/$form/liste.txt
  [ -e "$list" ] && continue
  mkdir -p "$dir/$form"
  lines "$form" >"$list.lines"
  for _ in $(seq "$copies"); do cat "$list.lines"; done >"$list.part"
  rm "$list.lines"
  mv "$list.part" "$list"
done
