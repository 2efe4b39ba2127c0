#!/usr/bin/env bash
# Runs the command lines that README.md and both manual pages give users, as
# a user types them, with the built tool as `mots` in PATH and no locale set:
#  - each line that converts a list (iconv, tr, sed), on a small list in the
#    form that it converts, must make a liste.txt in which the tool finds the
#    words, where the list as it was gives what the texts say (a Windows-1252
#    list, which the tool reads as it stands, the same words; and the
#    Windows-1252 line, run on a list already in UTF-8, loses its accented
#    words, as they say);
#  - the line that tells a list's encoding (file) must name each form as the
#    texts do;
#  - the line that keeps only the words found must print exactly them, when
#    none, a few or more than 15 are found, and the lines that tell a missing
#    list apart must end with the tool's status then, 0 after a search.
#   tests/command_lines.sh MOTS
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mots=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$mots" "$work/bin/mots"
texts=(README.md doc/mots.6 doc/fr/mots.6)
failures=0
checks=0

fail() {
  echo "command lines: $*" >&2
  failures=$((failures + 1))
}

# A user's shell in DIR, with `mots` in PATH and no locale: a line must work
# whatever the user's locale is.
as_user() {  # DIR COMMAND
  (cd "$1" && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work" sh -c "$2")
}

# The command lines of a text, one a line: in README.md those of its code
# blocks, without their comments; in a manual page those of its examples that
# a user types ("$ "), with the roff escapes undone and a line that ends in a
# pipe or in && joined to the next.
command_lines() {  # TEXT
  case $1 in
    *.md)
      # shellcheck disable=SC2016 # backquotes for sed
      sed -n '/^ *```/,/^ *```/{/^ *```/d; s/^ *//; s/  *# .*//; p;}' "$root/$1"
      ;;
    *.6)
      sed -n '/^\.EX/,/^\.EE/{/^\.E[XE]/d; p;}' "$root/$1" |
        sed -e ':a' -e '/\(|\|&&\)$/{N;s/\(|\|&&\)\n */\1 /;ba' -e '}' |
        sed -n 's/^\$ //p' |
        sed "s/\\\\-/-/g; s/\\\\(aq/'/g; s/\\\\(ha/^/g; s/\\\\&//g; s/\\\\e/\\\\/g"
      ;;
  esac
}

# The one command line of TEXT that matches the extended regular expression;
# says so and fails when there is none or more than one.
line_of() {  # TEXT REGEX
  local found
  found=$(command_lines "$1" | grep -E -e "$2" || true)
  if [ -z "$found" ] || [ "$(printf '%s\n' "$found" | wc -l)" != 1 ]; then
    echo "command lines: $1 should give one command line that matches $2, and gives: ${found:-none}" >&2
    return 1
  fi
  printf '%s\n' "$found"
}

# What the tool lists for LETTERS in DIR, one word a line, or pas de mots...
listing() {  # DIR LETTERS
  (cd "$1" && printf '%s\n' "$2" | "$mots") | sed -n '/donnees : /,$p' | sed 's/^.*donnees : //'
}

words() {  # WORDS...: one a line, or pas de mots... for -
  if [ "$1" = - ]; then echo 'pas de mots...'; else printf '%s\n' "$@"; fi
}

# A conversion: the line of TEXT that matches REGEX, run on a list whose bytes
# printf makes from SAMPLE, under each name that the texts give it; then the
# words found for LETTERS in the list as it was (AS_IT_WAS) and in what the
# line made (CONVERTED), a quoted list of words, or - for none.
conversion() {  # REGEX SAMPLE LETTERS AS_IT_WAS CONVERTED
  local line dir=$work/case
  local -
  set -f  # a word of AS_IT_WAS or CONVERTED may hold a '?', which stays as it is
  checks=$((checks + 1))
  line=$(line_of "$text" "$1") || { failures=$((failures + 1)); return; }
  rm -rf "$dir"
  mkdir "$dir"
  # shellcheck disable=SC2059 # the sample is a format of octal escapes
  printf "$2" >"$dir/words.txt"
  cp "$dir/words.txt" "$dir/mots.txt"
  cp "$dir/words.txt" "$dir/liste.txt"
  # shellcheck disable=SC2086 # the words split into lines
  [ "$(listing "$dir" "$3")" = "$(words $4)" ] ||
    fail "$3 on the list before $line finds: $(listing "$dir" "$3" | tr '\n' ' ')"
  rm "$dir/liste.txt"
  as_user "$dir" "$line" || fail "$text: the line failed: $line"
  # shellcheck disable=SC2086 # the words split into lines
  [ "$(listing "$dir" "$3")" = "$(words $5)" ] ||
    fail "$text: $3 after $line finds: $(listing "$dir" "$3" | tr '\n' ' ')"
}

# The line that keeps the words found and nothing else, on a list whose bytes
# printf makes from LIST: it must print what printf makes from PRINTED.
words_only() {  # LIST PRINTED
  local line dir=$work/recipe
  checks=$((checks + 1))
  line=$(line_of "$text" '^echo aeinrstlo \| mots \| sed ') || { failures=$((failures + 1)); return; }
  rm -rf "$dir"
  mkdir "$dir"
  # shellcheck disable=SC2059 # printf's formats
  printf "$1" >"$dir/liste.txt"
  # shellcheck disable=SC2059
  if ! cmp -s <(as_user "$dir" "$line") <(printf "$2"); then
    fail "$text: for the list $1, $line prints:"
    as_user "$dir" "$line" | od -c | head -n 20 >&2
  fi
}

# The lines that tell a missing list from a search that found nothing: the
# words-only line in bash after `set -o pipefail`, and the line that keeps
# the tool's output apart (run by sh), in a folder with the list whose bytes
# printf makes from LIST, or none for -: each must print what printf makes
# from PRINTED and end with STATUS.
status_told() {  # LIST PRINTED STATUS
  local line kept dir=$work/status shell command printed status
  checks=$((checks + 1))
  if ! line=$(line_of "$text" '^echo aeinrstlo \| mots \| sed ') ||
    ! kept=$(line_of "$text" '^out=\$\(echo aeinrstlo \| mots\) && '); then
    failures=$((failures + 1))
    return
  fi
  rm -rf "$dir"
  mkdir "$dir"
  # shellcheck disable=SC2059 # printf's formats
  [ "$1" = - ] || printf "$1" >"$dir/liste.txt"
  for shell in bash sh; do
    command=$kept
    [ "$shell" = bash ] && command="set -o pipefail; $line"
    status=0
    printed=$(cd "$dir" && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work" "$shell" -c "$command") ||
      status=$?
    # shellcheck disable=SC2059
    if [ "$printed" != "$(printf "$2")" ] || [ "$status" != "$3" ]; then
      fail "$text: with the list $1, $shell -c '$command' prints '$printed' and ends with $status"
    fi
  done
}

# The line that tells a list's encoding, on a list whose bytes printf makes
# from SAMPLE: what it says must hold what the texts say, SAYS.
encoding_told() {  # SAMPLE SAYS
  local line dir=$work/encoding
  checks=$((checks + 1))
  line=$(line_of "$text" '^file [a-z]+\.txt$') || { failures=$((failures + 1)); return; }
  rm -rf "$dir"
  mkdir "$dir"
  # shellcheck disable=SC2059 # the sample is a format of octal escapes
  printf "$1" >"$dir/words.txt"
  cp "$dir/words.txt" "$dir/mots.txt"
  as_user "$dir" "$line" | grep -qF -e "$2" ||
    fail "$text: $line says $(as_user "$dir" "$line"), without '$2'"
}

# cœur, Œuvre, soeur, aujourd’hui and prix€ in Windows-1252, as Notepad saves it
ansi='c\234ur\r\n\214uvre\r\nsoeur\r\naujourd\222hui\r\nprix\200\r\n'
utf16='\351\000t\000\351\000\n\000c\000\123\001u\000r\000\n\000'  # été, cœur
capitals='ÉTÉ\nNOËL\nÈVE\nŒUVRE\n'
utf8='\303\251t\303\251\nchat\n'  # été, chat
padded='chat \nniche\t\r\nrat\n'  # a blank, and a tab before CR LF, at line ends
fifteen=$(sed 's/$/\\n/' "$root/tests/aeinrstlo.expected" | tr -d '\n')  # aeinrstlo's 15 best
for text in "${texts[@]}"; do
  # A Windows-1252 list reads, as it stands, as it does in UTF-8: œ and Œ
  # as oe and OE, ’ as the apostrophe, which drops the line (neither a '?'
  # nor the byte it was), and € as '?'.
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" coeur coeur coeur
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" oeuvre oeuvre oeuvre
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" soeur soeur soeur
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" 'aujourd?hui' - -
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" $'aujourd\222hui' - -
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$ansi" 'prix?' 'prix?' 'prix?'
  conversion '^iconv -f UTF-16LE -t UTF-8 [a-z]+\.txt > liste\.txt$' "$utf16" ete e ete
  conversion '^iconv -f UTF-16LE -t UTF-8 [a-z]+\.txt > liste\.txt$' "$utf16" coeur e coeur
  conversion '^iconv -f MACINTOSH -t UTF-8 [a-z]+\.txt > liste\.txt$' '\216t\216\nchat\n' ete - ete
  conversion '^tr .\\r. .\\n. < [a-z]+\.txt > liste\.txt$' 'chat\rniche\rchien\r' chien - 'chien niche'
  conversion '^tr .\\r. .\\n. < [a-z]+\.txt > liste\.txt$' 'chat\rniche\rchien\r' chat chat chat
  conversion 'MACINTOSH.*\| *tr |^tr .*\| *iconv -f MACINTOSH' 'chat\r\216t\216\r' ete - ete
  conversion '^LC_ALL=C\.UTF-8 sed .s/\.\*/\\L&/. [a-z]+\.txt > liste\.txt$' "$capitals" ete - ete
  conversion '^LC_ALL=C\.UTF-8 sed .s/\.\*/\\L&/. [a-z]+\.txt > liste\.txt$' "$capitals" noel - noel
  conversion '^LC_ALL=C\.UTF-8 sed .s/\.\*/\\L&/. [a-z]+\.txt > liste\.txt$' "$capitals" eve - eve
  conversion '^LC_ALL=C\.UTF-8 sed .s/\.\*/\\L&/. [a-z]+\.txt > liste\.txt$' "$capitals" oeuvre oeuvre 'oeuvre eve'
  # The Windows-1252 line on a list that is already UTF-8 loses its accents.
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$utf8" ete ete -
  conversion '^iconv -f WINDOWS-1252 -t UTF-8 [a-z]+\.txt > liste\.txt$' "$utf8" chat chat chat
  conversion '^sed .s/\[\[:space:\]\]\*\$//. [a-z]+\.txt > liste\.txt$' "$padded" chat - chat
  conversion '^sed .s/\[\[:space:\]\]\*\$//. [a-z]+\.txt > liste\.txt$' "$padded" niche - niche
  conversion '^sed .s/\[\[:space:\]\]\*\$//. [a-z]+\.txt > liste\.txt$' "$padded" rat rat rat

  # What file says of each form, as the texts name it.
  encoding_told "$utf8" 'Unicode text, UTF-8 text'
  encoding_told '\357\273\277\303\251t\303\251\r\n' 'UTF-8 (with BOM) text, with CRLF line terminators'
  encoding_told 'chat\nzebre\n' 'ASCII text'
  encoding_told '\351t\351\nchat\n' 'ISO-8859 text'
  encoding_told "$ansi" 'Non-ISO extended-ASCII text, with CRLF line terminators'
  encoding_told '\216t\216\nchat\n' 'Non-ISO extended-ASCII text'
  encoding_told "\377\376$utf16" 'Unicode text, UTF-16, little-endian text'
  encoding_told '\376\377\000\351\000t\000\351\000\n' 'Unicode text, UTF-16, big-endian text'
  encoding_told "$utf16" 'data'
  encoding_told 'chat\rniche\r' 'with CR line terminators'

  # The lowering: every capital accented letter of French, and the ligature.
  checks=$((checks + 1))
  if line=$(line_of "$text" '^LC_ALL=C\.UTF-8 sed '); then
    mkdir -p "$work/lower"
    printf 'ÉTÉ\nÈRE\nÊTRE\nÀ\nÇA\nÔTER\nÎLE\nMÛR\nŒUVRE\nNOËL\n' >"$work/lower/words.txt"
    cp "$work/lower/words.txt" "$work/lower/mots.txt"
    as_user "$work/lower" "$line" || fail "$text: the line failed: $line"
    [ "$(cat "$work/lower/liste.txt")" = "$(printf 'été\nère\nêtre\nà\nça\nôter\nîle\nmûr\nœuvre\nnoël')" ] ||
      fail "$text: $line lowers into: $(tr '\n' ' ' <"$work/lower/liste.txt")"
  else
    failures=$((failures + 1))
  fi

  # The words found, and nothing else, when the letters find none (in an
  # empty list too), a few, and more than 15, of which the tool lists 15.
  words_only '' ''
  words_only 'chat\nzebre\n' ''
  words_only 'chat\nsol\nration\nlions\nzebre\n' 'ration\nlions\nsol\n'
  words_only "sol\nlion\nrat\n${fifteen}zebre\n" "$fifteen"
  # A missing list ends with the tool's status; a search, whatever it finds, 0.
  status_told - '' 255
  status_told 'chat\nzebre\n' '' 0
  status_told "sol\nlion\nrat\n${fifteen}zebre\n" "$fifteen" 0
done

if [ "$failures" != 0 ]; then
  echo "command lines: $failures of $checks checks failed" >&2
  exit 1
fi
echo "command lines: $checks checks of the lines of ${texts[*]}, all as the texts say"
