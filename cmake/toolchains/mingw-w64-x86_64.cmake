# Cross-build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64); the tools and
# tests run under Wine:
#   scripts/makeMingwPrefix.sh PREFIX
#   cmake -S . -B build-windows --toolchain cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=PREFIX -DTILEPORT_GTEST_SOURCE=/usr/src/googletest
# PREFIX holds zlib and libpng built for mingw-w64 as static libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchainPrefix x86_64-w64-mingw32)
# The posix thread model: the win32 one has no std::thread in gcc 12.
set(CMAKE_C_COMPILER ${toolchainPrefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchainPrefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchainPrefix}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${toolchainPrefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(wine64Program NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine64Program})
# The prefix holding libpng and zlib is searched as a root of its own, and first: each root is
# searched whole before the next, and Debian's root has zlib's import library too.
list(PREPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_PREFIX_PATH)
# zlib's static library, not its DLL's import library (the programs are linked with -static).
set(ZLIB_USE_STATIC_LIBS ON)
