#!/usr/bin/env bash
# Builds the tool, its unit tests (decoding, word list, search, the portable
# kernel's marks) and its dialogue tests for another processor with Debian's
# cross compiler, and runs them under qemu-user, with the runs on the French
# list. GoogleTest is built for that processor from Debian's sources first.
#   scripts/cross_check.sh ARCH     (aarch64 for arm64, or s390x, big-endian)
# Needs g++-ARCH-linux-gnu, qemu-user, googletest and wfrench.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: scripts/cross_check.sh aarch64|s390x}
build=$root/build-cross-$arch
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/cross-linux.cmake" -DMOTS_CROSS="$arch")

if [ ! -f "$build/googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$build/googletest" >/dev/null
  cmake --build "$build/googletest-build" --parallel "$(nproc)" >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
fi
cmake -S "$root" -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DMOTS_WERROR=ON \
  -DMOTS_WINDOWS_TESTS=OFF -DGTest_DIR="$build/googletest/lib/cmake/GTest" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target mots mots_unit_tests mots_unit_tests_portable \
  mots_dialogue_tests mots_french_list_tests >/dev/null
file "$build/mots"
MOTS_LAUNCHER="qemu-$arch -L /usr/$arch-linux-gnu" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error \
  -R '^(portable\.)?(NormalizeEntry|LoadWordList|CanForm|Search|DecodeText|ReferenceDecode|LoadRoutine|WordListStorage|WordListStorageDeathTest|LetterSets|KernelStride|KernelPair|KernelWords)\.|Dialogue|FrenchList|prepare_french_list'
