#!/usr/bin/env bash
# Writes Debian's French word list (package wfrench) in each form that users'
# lists come in, as DIR/FORM/liste.txt, COPIES times over (1 by default; a
# byte order mark stands once, at the start):
#   iso            ISO 8859-1 with LF (what iconv //TRANSLIT makes of it)
#   iso-crlf       the same with CR LF
#   utf8           UTF-8 with LF, as Debian ships it
#   utf8-bom-crlf  UTF-8 with a byte order mark and CR LF (Notepad's "UTF-8 with BOM")
#   utf16le-crlf   UTF-16 little-endian with its mark and CR LF (Notepad's "Unicode")
#   utf16be        UTF-16 big-endian with its mark and LF
#   ansi           Windows-1252 (Notepad's "ANSI"): the ISO 8859-1 form with oe
#                  written as 0x9C where French writes the ligature (coeur,
#                  oeil, foetus...) and each apostrophe as 0x92
#   iso-strays     the ISO 8859-1 form with three short lines near its start
#                  that hold bytes A0-BF (a guillemet, a degree, a micro sign)
# A form already there is left as it is.
#   scripts/list_forms.sh DIR [COPIES]
set -euo pipefail

dir=${1:?usage: scripts/list_forms.sh DIR [COPIES]}
copies=${2:-1}
source=/usr/share/dict/french
if [ ! -r "$source" ]; then
  echo "mots: the French word list $source is missing: install the Debian package wfrench" \
    "(apt-get install wfrench, as root)" >&2
  exit 1
fi

lines() {  # FORM: the list's lines in that form, without a mark
  case $1 in
    iso) iconv -f UTF-8 -t ISO-8859-1//TRANSLIT "$source" ;;
    iso-crlf) iconv -f UTF-8 -t ISO-8859-1//TRANSLIT "$source" | sed 's/$/\r/' ;;
    utf8) cat "$source" ;;
    utf8-bom-crlf) sed 's/$/\r/' "$source" ;;
    utf16le-crlf) sed 's/$/\r/' "$source" | iconv -f UTF-8 -t UTF-16LE ;;
    utf16be) iconv -f UTF-8 -t UTF-16BE "$source" ;;
    ansi)
      iconv -f UTF-8 -t ISO-8859-1//TRANSLIT "$source" |
        LC_ALL=C sed "s/oeu/$(printf '\234')u/g; s/oeil/$(printf '\234')il/g;
          s/oes\(oph\)/$(printf '\234')s\1/g; s/oec\(um\)/$(printf '\234')c\1/g;
          s/oed\(\(e\|$(printf '\351')\)m\)/$(printf '\234')d\1/g; s/foet/f$(printf '\234')t/g;
          s/'/$(printf '\222')/g"
      ;;
    iso-strays)
      iconv -f UTF-8 -t ISO-8859-1//TRANSLIT "$source" |
        LC_ALL=C sed "20a\\
$(printf '\253') oui $(printf '\273')\\
3$(printf '\260')\\
5$(printf '\265')m"
      ;;
  esac
}
mark() {
  case $1 in
    utf8-bom-crlf) printf '\357\273\277' ;;
    utf16le-crlf) printf '\377\376' ;;
    utf16be) printf '\376\377' ;;
  esac
}

for form in iso iso-crlf utf8 utf8-bom-crlf utf16le-crlf utf16be ansi iso-strays; do
  list=$dir/$form/liste.txt
  [ -e "$list" ] && continue
  mkdir -p "$dir/$form"
  lines "$form" >"$list.lines"
  { mark "$form"; for _ in $(seq "$copies"); do cat "$list.lines"; done; } >"$list.part"
  rm "$list.lines"
  mv "$list.part" "$list"
done
