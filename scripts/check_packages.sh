#!/usr/bin/env bash
# Makes the Debian package and the Windows zip as the README says, and checks
# them as a user would meet them: the manual pages pass mandoc's lint, the
# package passes lintian, and the tool out of each, unpacked into a temp
# folder, gives the README's listing on the French list (mots.exe under Wine,
# started there too as LISEZMOI.txt says, from a command prompt).
#   scripts/check_packages.sh BUILD       (BUILD: a Linux build folder, built)
# Needs the Debian packages of setup.sh's PACKAGE_PACKAGES (dpkg-dev, file,
# lintian, mandoc, unzip), MinGW-w64, wine64 and wfrench, and says which are
# missing before it starts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/check_packages.sh BUILD}" && pwd)
windows_build=$root/build-windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(mots VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
expected=$(cat "$root/tests/aeinrstlo.expected")

fail() {
  echo "packages: $*" >&2
  exit 1
}

# shellcheck source=scripts/setup.sh
. "$root/scripts/setup.sh"
# shellcheck disable=SC2086 # the package lists split into names
missing=$(missing_packages $PACKAGE_PACKAGES $LIST_PACKAGES $WINDOWS_PACKAGES)
[ -z "$missing" ] ||
  fail "these Debian packages are missing: ${missing% }; as root: apt-get install -y ${missing% }"

# The listing that follows the prompt in a run's output.
listing_of() { tr -d '\r' <"$1" | sed -n '/donnees : /,$p' | sed 's/^.*donnees : //' | head -n 15; }

echo "== manual pages"
mandoc -T lint -W warning "$root/doc/mots.6" "$root/doc/fr/mots.6" || fail "mandoc found faults"
for page in doc/mots.6 doc/fr/mots.6; do
  grep -q "^\.TH MOTS 6 .*\"mots $version\"" "$root/$page" || fail "$page does not give version $version"
done
cmake --install "$build" --prefix "$work/installed" >/dev/null
for page in share/man/man6/mots.6 share/man/fr/man6/mots.6; do
  [ -f "$work/installed/$page" ] || fail "cmake --install did not put $page in place"
done
echo "mandoc: no warning; cmake --install puts both pages in place"

echo "== Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/mots_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack -G DEB made no $deb"
dpkg-deb -c "$deb"
status=0
lintian_output=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1) || status=$?
echo "lintian says:"
grep -v 'root privileges' <<<"$lintian_output" || echo "nothing"
[ "$status" = 0 ] || fail "lintian found errors or warnings"
dpkg-deb -x "$deb" "$work/deb"
mkdir "$work/deb-run"
"$root/scripts/prepare_list.sh" "$work/deb-run"
# The README's line that makes the list for the package's first run, as a
# user types it, must make the same list: Debian's, as Debian ships it.
readme_line=$(grep -m 1 -x 'cp /usr/share/dict/french liste.txt' "$root/README.md") ||
  fail "the README gives no cp line for the package's first run"
mkdir "$work/readme-run"
(cd "$work/readme-run" && sh -c "$readme_line") || fail "the README's line failed: $readme_line"
cmp -s "$work/readme-run/liste.txt" "$work/deb-run/liste.txt" ||
  fail "the README's line makes another list than scripts/prepare_list.sh"
cmp -s "$work/deb-run/liste.txt" /usr/share/dict/french ||
  fail "scripts/prepare_list.sh does not make the French list as Debian ships it"
echo "the README's line makes the French list: $readme_line"
(cd "$work/deb-run" && printf 'aeinrstlo\n' | "$work/deb/usr/games/mots" >output)
[ "$(listing_of "$work/deb-run/output")" = "$expected" ] || fail "the packaged tool's listing differs"
echo "the packaged /usr/games/mots gives the README's listing"

echo "== Windows zip"
cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DMOTS_TESTS=OFF >/dev/null
cmake --build "$windows_build" --parallel "$(nproc)" >/dev/null
(cd "$windows_build" && cpack -G ZIP >/dev/null)
zip=$windows_build/mots-$version-win64.zip
[ -f "$zip" ] || fail "cpack -G ZIP made no $zip"
unzip -l "$zip"
unzip -q "$zip" -d "$work/zip"
folder=$work/zip/mots-$version-win64
for file in mots.exe liste.txt LISEZMOI.txt LICENCE.txt LICENCE-liste.txt; do
  [ -f "$folder/$file" ] || fail "the zip lacks $file"
done
cmp -s "$folder/liste.txt" "$work/deb-run/liste.txt" ||
  fail "the zip's liste.txt is not the French list as Debian ships it"
for file in LISEZMOI.txt LICENCE.txt LICENCE-liste.txt; do
  if grep -qv $'\r$' "$folder/$file"; then fail "$file has lines without CR LF"; fi
done
# The French texts are UTF-8 with a byte order mark, which every Notepad
# reads as UTF-8.
for file in LISEZMOI.txt LICENCE-liste.txt; do
  [ "$(head -c 3 "$folder/$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$file does not start with a UTF-8 byte order mark"
  iconv -f UTF-8 -t UTF-8 "$folder/$file" >/dev/null 2>&1 || fail "$file is not valid UTF-8"
done
# The licence of the tool is plain ASCII, which needs no mark.
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$folder/LICENCE.txt"; then
  fail "LICENCE.txt is not plain ASCII"
fi
echo "the zip's texts have CR LF line ends; LISEZMOI.txt and LICENCE-liste.txt are UTF-8 with a byte order mark, LICENCE.txt is ASCII"
export WINEDEBUG=-all WINEPREFIX=$work/wine
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
"$wine64" wineboot --init >/dev/null 2>&1
# Runs the command under Wine in DIR, the letters aeinrstlo on its standard
# input, its output to OUTPUT. The tool's output always starts with "init.":
# an empty one means that Wine did not start it, as it now and then fails
# to, and the run is tried again.
run_in_wine() {  # DIR OUTPUT COMMAND...
  local dir=$1 output=$2 try status
  shift 2
  for try in 1 2 3; do
    status=0
    (cd "$dir" && printf 'aeinrstlo\r\n' | "$wine64" "$@" >"$output") || status=$?
    [ -s "$output" ] && break
    echo "Wine did not start $* (try $try, status $status)" >&2
  done
  [ "$status" -eq 0 ] || fail "$* ended with status $status"
}
run_in_wine "$folder" "$work/zip-output" ./mots.exe
[ "$(listing_of "$work/zip-output")" = "$expected" ] || fail "mots.exe's listing differs"
echo "mots.exe, unpacked from the zip, gives the README's listing under Wine"
# LISEZMOI's lines for a start from a command prompt, as a user types them
# there (here from a batch file), after the zip is extracted into Downloads
# as Explorer's "Extract all" does it (the zip's folder inside a folder of
# the same name) and as other tools do (the zip's folder alone).
start_lines=$(tr -d '\r' <"$folder/LISEZMOI.txt" | sed -n '/^    cd \/d /,/^    mots\.exe$/s/^    //p')
[ "$(tail -n 1 <<<"$start_lines")" = mots.exe ] ||
  fail "LISEZMOI.txt gives no lines that start mots.exe from a command prompt"
profile=$("$wine64" cmd /c 'echo %USERPROFILE%' | tr -d '\r')
downloads=$("$wine64" winepath -u "$profile\\Downloads")
awk '{ printf "%s\r\n", $0 }' <<<"$start_lines" >"$WINEPREFIX/drive_c/start.bat"
for extracted in "mots-$version-win64" .; do
  rm -rf "$downloads/mots-$version-win64"
  unzip -q "$zip" -d "$downloads/$extracted"
  run_in_wine "$work" "$work/start-output" cmd /c 'C:\start.bat'
  [ "$(listing_of "$work/start-output")" = "$expected" ] ||
    fail "LISEZMOI.txt's lines do not start mots.exe unzipped into Downloads/$extracted: $start_lines"
done
"$(dirname "$wine64")/wineserver" -k 2>/dev/null || true
echo "LISEZMOI.txt's lines start mots.exe from a command prompt, in the folder that Explorer's \"Extract all\" makes and in the zip's own:"
awk '{ print "  " $0 }' <<<"$start_lines"
