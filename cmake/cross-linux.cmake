# A Linux build for another processor with Debian's cross compilers, whose
# programs run under qemu-user:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux.cmake -DMOTS_CROSS=aarch64 ...
# MOTS_CROSS is the GNU name of the processor: aarch64 (arm64) or s390x.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT MOTS_CROSS)
  message(FATAL_ERROR "set MOTS_CROSS to the processor, aarch64 or s390x")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${MOTS_CROSS})
set(triplet ${MOTS_CROSS}-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CTest runs the test programs, and the tests the tool, through qemu.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${MOTS_CROSS} -L /usr/${triplet})
# Passed on to the tests of GoogleTest and of the tool, which CMake tries.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOTS_CROSS)
