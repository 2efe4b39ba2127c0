#!/bin/sh
# Builds the tool and its tests and runs every test. Root gets what is
# missing installed first; anybody else is told what to install. Each step
# says what it does and where its log is; the parts of the suite that this
# machine can't run are named at the end.
#   ./test.sh         (BUILD names the build folder, CMAKE_FLAGS adds options)
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

# shellcheck disable=SC2086 # the package lists split into names
need_packages $BUILD_PACKAGES $LIST_PACKAGES $TEST_PACKAGES
build_in mots "building the tool" build.log
build_in all "building the tests" build-tests.log
log=$BUILD/Testing/Temporary/LastTest.log
echo "mots: running the tests (log: $log)"
status=0
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error || status=$?
# One line for each test that skipped itself, and one for each optional part
# that did not run, with why.
[ -f "$log" ] && awk '
  /^"[^"]*" start time:/ { name = $0; sub(/^"/, "", name); sub(/" start time:.*/, "", name) }
  skipped { print "Skipped: " name ": " $0; skipped = 0 }
  /: Skipped$/ { skipped = 1 }' "$log"
[ -f "$BUILD/parts-off.txt" ] && cat "$BUILD/parts-off.txt"
exit "$status"
