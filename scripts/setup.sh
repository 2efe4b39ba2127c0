# shellcheck shell=sh disable=SC2034,SC2086
# Set-up shared by run.sh, test.sh and .ci/run: the Debian packages each
# needs, and the one function that installs the missing ones. Sourced, POSIX sh.
# The package lists are split into names on purpose where they are used.

# Building the tool: a compiler, CMake and the make that CMake drives.
BUILD_PACKAGES="cmake make g++"
# The default French word list, for running the tool and for the tests.
LIST_PACKAGES="wfrench"
# The tests: GoogleTest and valgrind.
TEST_PACKAGES="googletest libgtest-dev valgrind"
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

# Configures the project in $BUILD with $CMAKE_FLAGS and builds TARGET ("all"
# for everything). CMake's own chatter goes to $BUILD/build.log, shown only
# when something fails; its warnings and errors are shown as they come.
build_in() {
  mkdir -p "$BUILD"
  if ! { cmake -S . -B "$BUILD" $CMAKE_FLAGS &&
    cmake --build "$BUILD" --target "$1" --parallel "$(nproc)"; } >"$BUILD/build.log"; then
    cat "$BUILD/build.log"
    echo "mots: the build failed" >&2
    exit 1
  fi
}

BUILD=${BUILD:-build}
CMAKE_FLAGS=${CMAKE_FLAGS:-}
