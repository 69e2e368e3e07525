# Cross-build for Linux on 64-bit ARM:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
# With Debian's g++-aarch64-linux-gnu when it is installed; otherwise with
# clang against the same cross libraries (libstdc++-12-dev-arm64-cross,
# binutils-aarch64-linux-gnu). On Debian 12 the cross g++ cannot be installed
# beside g++-multilib, which the 32-bit x86 build needs; clang can.
# The tests run under qemu-user (Debian package qemu-user) when it is there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
find_program(TARNWICK_AARCH64_GXX aarch64-linux-gnu-g++)
if(TARNWICK_AARCH64_GXX)
  set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
  set(CMAKE_CXX_COMPILER ${TARNWICK_AARCH64_GXX})
else()
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
  set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(TARNWICK_QEMU_AARCH64 qemu-aarch64)
if(TARNWICK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
