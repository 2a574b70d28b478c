# Cross-build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu, run
# under qemu-user: the programs, the tools and the test suite, which ctest
# starts through the emulator. Its long double is not the 80-bit format, so
# the build carries the hourly computation in the software extended type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TOWERFLUX_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TOWERFLUX_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOWERFLUX_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TOWERFLUX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${TOWERFLUX_CROSS_PREFIX})
