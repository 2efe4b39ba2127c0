#!/bin/sh
# Builds the tool, prepares the default French word list in run/ and starts
# the tool there. Root gets what is missing installed first; anybody else is
# told what to install.
#   ./run.sh          (BUILD names the build folder, CMAKE_FLAGS adds options)
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

# shellcheck disable=SC2086 # the package lists split into names
need_packages $BUILD_PACKAGES $LIST_PACKAGES
build_in mots
scripts/prepare_list.sh run
mots=$(cd "$BUILD" && pwd)/mots
cd run
exec "$mots"
