# Cross-build of a native 64-bit Windows towerflux.exe with the MinGW-w64
# toolchain (its posix thread model). The executable is linked statically, so
# it needs no runtime DLLs beside the system's own. Its long double is the
# same 80-bit extended format as on Linux x86-64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOWERFLUX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOWERFLUX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOWERFLUX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOWERFLUX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOWERFLUX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread all linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
