#!/usr/bin/env bash
# Makes, in DIR, the files that the Windows zip holds beside mots.exe and that
# come from Debian's French list: liste.txt (as scripts/prepare_list.sh makes
# it) and LICENCE-liste.txt (where the list comes from, its copyright and the
# GPL it is under), with CR LF line ends.
#   scripts/prepare_windows_files.sh DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: scripts/prepare_windows_files.sh DIR}

"$root/scripts/prepare_list.sh" "$dir"
version=$(dpkg-query -W -f='${Version}' wfrench)
{
  sed "s/@WFRENCH_VERSION@/$version/g" "$root/packaging/LICENCE-liste.txt"
  cat /usr/share/doc/wfrench/copyright
  echo
  cat /usr/share/common-licenses/GPL-2
} | sed 's/\r*$/\r/' >"$dir/LICENCE-liste.txt.part"
mv "$dir/LICENCE-liste.txt.part" "$dir/LICENCE-liste.txt"
