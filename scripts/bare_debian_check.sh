#!/usr/bin/env bash
# Walks the README's two commands as a newcomer does: in a bare Debian 12
# root (minbase with git and ca-certificates, empty package lists), from a
# fresh clone of this repository's HEAD.
#  - as root, ./run.sh must install what it lacks and end with the README's
#    listing, then ./test.sh must pass, valgrind runs included;
#  - as a user who is not root, with wfrench removed and no sudo, each must
#    stop within a minute, non-zero, naming apt-get and wfrench; with sudo
#    installed, ./run.sh must give the sudo line;
#  - as root, the README's lines must make the Debian package, and its
#    install line, typed alone in another folder with the package lists
#    emptied and wfrench removed, as on another fresh machine, must install
#    the tool and wfrench, which then give the README's listing;
#  - as root, with man-db and locales, `man mots` under LANG=fr_FR.UTF-8 must
#    warn and show the English page until the README's line generates the
#    French locale, and the French page after it; `man -L fr mots` must show
#    the French page before it.
# Needs root and mmdebstrap. Uses this machine's apt sources where it has them.
#   scripts/bare_debian_check.sh
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
root=$work/root
mounts=(proc sys dev dev/pts)

cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    mountpoint -q "$root/${mounts[i]}" && umount -l "$root/${mounts[i]}"
  done
  # Never across a mount that is still there.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # through the EXIT trap, so that nothing stays mounted

step() { printf '== bare Debian: %s\n' "$*"; }
elapsed() { printf '%ss' $((SECONDS - $1)); }

step "making the root"
sources=()
[ -f /etc/apt/sources.list.d/debian.sources ] && sources=(/etc/apt/sources.list.d/debian.sources)
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates bookworm "$root" "${sources[@]}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for mount in "${mounts[@]}"; do mount --bind "/$mount" "$root/$mount"; done
git clone --quiet "$repo" "$root/root/mots"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
as_user() {
  chroot --userspec=newcomer:newcomer "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    HOME=/home/newcomer "$@"
}

expected=$(cat "$repo/tests/aeinrstlo.expected")
report=()

step "as root: ./run.sh"
start=$SECONDS
in_root sh -c 'cd /root/mots && printf "aeinrstlo\n" | ./run.sh' >"$work/run.out" 2>"$work/run.err" || {
  tail -n 30 "$work/run.out" "$work/run.err"
  echo "bare Debian: ./run.sh failed as root" >&2
  exit 1
}
if [ "$(sed -n '/donnees : /,$p' "$work/run.out" | sed 's/^.*donnees : //')" != "$expected" ]; then
  tail -n 20 "$work/run.out"
  echo "bare Debian: ./run.sh did not end with the README's listing" >&2
  exit 1
fi
report+=("| root | ./run.sh | status 0, the README's listing | $(elapsed $start) |")

step "as root: ./test.sh"
start=$SECONDS
in_root sh -c 'cd /root/mots && ./test.sh' >"$work/test.out" 2>&1 || {
  tail -n 40 "$work/test.out"
  echo "bare Debian: ./test.sh failed as root" >&2
  exit 1
}
grep -q 'valgrind_runs .*Passed' "$work/test.out" || {
  echo "bare Debian: the valgrind runs did not run" >&2
  exit 1
}
summary=$(grep -o '[0-9]*% tests passed.*' "$work/test.out")
report+=("| root | ./test.sh | status 0, $summary, valgrind runs included | $(elapsed $start) |")

step "as a user who is not root, without wfrench"
in_root apt-get remove -y -q wfrench >/dev/null
in_root useradd --create-home newcomer
git clone --quiet "$repo" "$root/home/newcomer/mots"
in_root chown -R newcomer:newcomer /home/newcomer/mots
for command in ./run.sh ./test.sh; do
  start=$SECONDS
  status=0
  as_user timeout 60 sh -c "cd /home/newcomer/mots && $command </dev/null" >"$work/user.out" 2>&1 ||
    status=$?
  cat "$work/user.out"
  if [ "$status" = 0 ] || [ "$status" = 124 ] || ! grep -q 'apt-get' "$work/user.out" ||
    ! grep -q 'wfrench' "$work/user.out"; then
    echo "bare Debian: $command as a user should stop at once, naming apt-get and wfrench" >&2
    exit 1
  fi
  report+=("| newcomer | $command | status $status, names apt-get and wfrench | $(elapsed $start) |")
done

step "as a user who is not root, with sudo there"
in_root apt-get install -y -q sudo >/dev/null 2>&1
start=$SECONDS
status=0
as_user timeout 60 sh -c "cd /home/newcomer/mots && ./run.sh </dev/null" >"$work/user.out" 2>&1 ||
  status=$?
cat "$work/user.out"
if [ "$status" = 0 ] || ! grep -q 'sudo apt-get install -y wfrench' "$work/user.out"; then
  echo "bare Debian: ./run.sh as a user should say to type sudo apt-get install -y wfrench" >&2
  exit 1
fi
report+=("| newcomer, sudo installed | ./run.sh | status $status, names sudo apt-get and wfrench | $(elapsed $start) |")

step "as root: the Debian package, made and installed as the README says"
readme_line() {  # REGEX: the README's line that matches it, whole
  grep -m 1 -x -e "$1" "$repo/README.md" || {
    echo "bare Debian: the README gives no line that matches $1" >&2
    exit 1
  }
}
tools_line=$(readme_line 'apt-get update && apt-get install -y dpkg-dev file')
cpack_line=$(readme_line 'cd build && cpack -G DEB')
install_line=$(readme_line 'apt-get update && apt-get install -y \./mots_[0-9.]*_amd64\.deb wfrench')
cp_line=$(readme_line 'cp /usr/share/dict/french liste.txt')
make_lines="$tools_line && $cpack_line"
start=$SECONDS
in_root sh -c "cd /root/mots && $make_lines" >"$work/deb.out" 2>&1 || {
  tail -n 30 "$work/deb.out"
  echo "bare Debian: the README's lines did not make the package: $make_lines" >&2
  exit 1
}
mkdir "$root/root/elsewhere"
mv "$root"/root/mots/build/mots_*_amd64.deb "$root/root/elsewhere/"
in_root sh -c 'apt-get remove -y -q wfrench >/dev/null && rm -rf /var/lib/apt/lists/*'
in_root sh -c "cd /root/elsewhere && $install_line" >"$work/deb.out" 2>&1 || {
  tail -n 30 "$work/deb.out"
  echo "bare Debian: the README's install line failed, typed alone: $install_line" >&2
  exit 1
}
in_root sh -c "mkdir /root/first-run && cd /root/first-run && $cp_line &&
  printf 'aeinrstlo\n' | /usr/games/mots" >"$work/deb.out" 2>&1 || {
  tail -n 30 "$work/deb.out"
  echo "bare Debian: the installed package did not run on the list of wfrench" >&2
  exit 1
}
if [ "$(sed -n '/donnees : /,$p' "$work/deb.out" | sed 's/^.*donnees : //')" != "$expected" ]; then
  tail -n 20 "$work/deb.out"
  echo "bare Debian: the installed package did not give the README's listing" >&2
  exit 1
fi
report+=("| root | the README's lines that make the package, and its install line alone, lists emptied | status 0, the README's listing | $(elapsed $start) |")

step "as root: the manual pages, before and after the French locale"
start=$SECONDS
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q man-db locales >/dev/null 2>&1
locale_line=$(readme_line 'sed -i .* /etc/locale\.gen && locale-gen')
# Whether COMMAND shows the page whose header names TITLE, and what it warns.
page_shown() {  # TITLE COMMAND
  in_root sh -c "$2" >"$work/man.out" 2>"$work/man.err" && head -n 1 "$work/man.out" | grep -q "$1"
}
if [ "$(in_root locale -a | tr '\n' ' ')" != "C C.utf8 POSIX " ]; then
  echo "bare Debian: locales brings other locales than C, C.UTF-8 and POSIX: $(in_root locale -a)" >&2
  exit 1
fi
if ! page_shown 'Games Manual' 'LANG=fr_FR.UTF-8 man mots' ||
  ! grep -q "man: can't set the locale" "$work/man.err"; then
  cat "$work/man.err"
  echo "bare Debian: without the French locale, LANG=fr_FR.UTF-8 man mots should warn and show the English page" >&2
  exit 1
fi
page_shown 'Manuel des jeux' 'man -L fr mots' || {
  echo "bare Debian: man -L fr mots should show the French page without the French locale" >&2
  exit 1
}
in_root sh -c "$locale_line" >"$work/locale.out" 2>&1 || {
  cat "$work/locale.out"
  echo "bare Debian: the README's line did not generate the French locale: $locale_line" >&2
  exit 1
}
if ! page_shown 'Manuel des jeux' 'LANG=fr_FR.UTF-8 man mots' || [ -s "$work/man.err" ]; then
  cat "$work/man.err"
  echo "bare Debian: after the README's locale line, LANG=fr_FR.UTF-8 man mots should show the French page" >&2
  exit 1
fi
report+=("| root | man mots with LANG=fr_FR.UTF-8, man -L fr mots, the README's locale line | English page and the warning, French page; French page after the line | $(elapsed $start) |")

step "passed"
printf '| user | command | result | time |\n|---|---|---|---|\n'
printf '%s\n' "${report[@]}"
