#!/bin/sh
# Builds the tool, copies Debian's French word list, in UTF-8 as Debian ships
# it, to run/liste.txt and starts the tool there. Root gets what is missing
# installed first; anybody else is told what to install. Each step says what
# it does and where its log is.
#   ./run.sh          (BUILD names the build folder, CMAKE_FLAGS adds options)
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

# shellcheck disable=SC2086 # the package lists split into names
need_packages $BUILD_PACKAGES $LIST_PACKAGES
build_in mots "building the tool" build.log
[ -e run/liste.txt ] ||
  echo "mots: copying Debian's French word list, in UTF-8, to run/liste.txt"
scripts/prepare_list.sh run
mots=$(cd "$BUILD" && pwd)/mots
cd run
exec "$mots"
