# shellcheck shell=sh disable=SC2034,SC2086
# Set-up shared by run.sh, test.sh and .ci/run: the Debian packages each
# needs, the one function that installs the missing ones, and the steps that
# build, each saying what it does and where its log is. Sourced, POSIX sh.
# The package lists are split into names on purpose where they are used.

# Building the tool: a compiler, CMake and the make that CMake drives.
BUILD_PACKAGES="cmake make g++"
# The default French word list, for running the tool and for the tests.
LIST_PACKAGES="wfrench"
# The tests: GoogleTest, valgrind, and file for the lines that tell a list's encoding.
TEST_PACKAGES="googletest libgtest-dev valgrind file"
# The Windows build and its tests under Wine: optional for the test command,
# installed by CI.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix wine64"
# Builds for other processors (arm64, and s390x, which is big-endian) and
# qemu-user to run their tests; installed by CI.
CROSS_PACKAGES="g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user"
# Making the Debian package (cpack -G DEB) and checking both packages.
PACKAGE_PACKAGES="dpkg-dev file lintian mandoc unzip"

# The packages among "$@" that are not installed.
missing_packages() {
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      printf '%s ' "$package"
  done
}

# True when apt has no package lists yet, as on a freshly made machine.
apt_lists_empty() {
  for list in /var/lib/apt/lists/*_Packages*; do
    [ -e "$list" ] && return 1
  done
  return 0
}

# Makes sure that the Debian packages "$@" are installed. Root installs what is
# missing (after an `apt-get update` when the package lists are empty or the
# install fails for want of them); anybody else is told the line to type and
# the script stops here, with status 1, before anything is built.
need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "mots: not a Debian system; make sure these (or their equivalents) are installed: $*" >&2
    return 0
  fi
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  missing=${missing% }
  if [ "$(id -u)" = 0 ]; then
    echo "mots: installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    # </dev/null: apt must not eat the letters that may follow on standard input.
    if apt_lists_empty || ! apt-get install -y -q $missing </dev/null; then
      if ! { apt-get update -q && apt-get install -y -q $missing; } </dev/null; then
        echo "mots: could not install $missing" >&2
        exit 1
      fi
    fi
    return 0
  fi
  if ! command -v sudo >/dev/null 2>&1; then
    line="su -c 'apt-get update && apt-get install -y $missing'"
  elif apt_lists_empty; then
    line="sudo apt-get update && sudo apt-get install -y $missing"
  else
    line="sudo apt-get install -y $missing"
  fi
  {
    echo "mots: these Debian packages are missing: $missing"
    echo "Install them as root with this line, then run this command again:"
    echo "  $line"
  } >&2
  exit 1
}

# The steps of the scripts: each says as it starts what it does and where its
# log is, and, on a terminal, keeps its line open for its progress and its end.
step_starts() {  # WHAT LOG
  step_what=$1
  step_log=$2
  step_line="mots: $1 (log: $2)..."
  step_start=$(date +%s)
  step_on_terminal=
  [ -t 1 ] && step_on_terminal=1
  if [ "$step_on_terminal" ]; then printf '%s' "$step_line"; else echo "$step_line"; fi
}

# Says that the step ended well, how long it took, and how many warnings its
# log holds.
step_done() {
  step_end="done, $(($(date +%s) - step_start)) s"
  warnings=$(grep -c 'warning:' "$step_log" || true)
  [ "$warnings" != 0 ] && step_end="$step_end, $warnings warnings in $step_log"
  if [ "$step_on_terminal" ]; then
    printf '\r%s %s\n' "$step_line" "$step_end"
  else
    echo "mots: $step_what: $step_end"
  fi
}

# Says that the step failed, with the end of its log, and stops the script.
step_failed() {
  if [ "$step_on_terminal" ]; then echo; fi
  {
    echo "mots: $step_what failed; the end of $step_log:"
    tail -n 40 "$step_log"
  } >&2
  exit 1
}

# Copies standard input into the step's log; on a terminal, shows at the end
# of the step's line how far CMake has come (the largest of its "[ 42%]" so
# far, since a nested build counts from 0 again).
log_progress() {
  awk -v file="$step_log" -v line="$step_line" -v terminal="$step_on_terminal" '
    { print > file }
    terminal && match($0, /^\[ *[0-9]+%\]/) {
      percent = substr($0, 2, RLENGTH - 3) + 0
      if (percent > shown) {
        shown = percent
        printf "\r%s %d%%", line, percent
        fflush()
      }
    }'
}

# Runs COMMAND... as the step, its output and errors copied into the step's
# log by log_progress, and returns its status.
run_step() {  # COMMAND...
  # The status leaves the pipeline through descriptor 3; the standard output
  # goes around the command substitution through descriptor 4.
  {
    step_status=$({
      if "$@" 2>&1 3>&- 4>&-; then echo 0 >&3; else echo $? >&3; fi | log_progress >&4
    } 3>&1)
  } 4>&1
  return "$step_status"
}

# Configures the project in $BUILD with $CMAKE_FLAGS and builds TARGET ("all"
# for everything) with as many jobs as cores.
configure_and_build() {  # TARGET
  cmake -S . -B "$BUILD" $CMAKE_FLAGS && cmake --build "$BUILD" --target "$1" --parallel "$(nproc)"
}

# Builds TARGET as a step that WHAT names, with its log in $BUILD/LOG_NAME.
build_in() {  # TARGET WHAT LOG_NAME
  mkdir -p "$BUILD"
  step_starts "$2" "$BUILD/$3"
  run_step configure_and_build "$1" || step_failed
  step_done
}

BUILD=${BUILD:-build}
CMAKE_FLAGS=${CMAKE_FLAGS:-}
