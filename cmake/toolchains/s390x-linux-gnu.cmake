# Cross-building for big-endian Linux on IBM Z with Debian's cross compiler (g++-s390x-linux-gnu),
# the tests run under qemu-user (qemu-user-static):
#   scripts/makeSysroot.sh s390x SYSROOT
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake \
#         -DCMAKE_SYSROOT=SYSROOT -DTILEPORT_GTEST_SOURCE=/usr/src/googletest
# SYSROOT holds libpng, zlib, libacl, libattr and the C library for s390x as Debian packages
# them (/usr/include, /usr/lib/s390x-linux-gnu); the script unpacks them there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
# try_compile runs this file again; the sysroot given on the command line goes along.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_SYSROOT)

if(CMAKE_SYSROOT)
  # pkg-config (libacl, libattr) reads the sysroot's .pc files and prefixes their paths with it.
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CMAKE_SYSROOT}")
  set(ENV{PKG_CONFIG_LIBDIR}
      "${CMAKE_SYSROOT}/usr/lib/s390x-linux-gnu/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
else()
  message(WARNING "no CMAKE_SYSROOT: the libraries for s390x are looked for where the cross compiler "
    "looks (/usr/s390x-linux-gnu); make a sysroot with scripts/makeSysroot.sh s390x SYSROOT")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# qemu-user loads the dynamic linker and libraries from QEMU_LD_PREFIX. Tests that start the
# tools start them through qemu again (it cannot follow an exec without binfmt_misc), and the
# variable goes along to those runs.
find_program(TILEPORT_QEMU NAMES qemu-s390x-static qemu-s390x REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env "QEMU_LD_PREFIX=${CMAKE_SYSROOT}" ${TILEPORT_QEMU})
# What the tests' process harness starts the tools with.
set(TILEPORT_TOOL_EMULATOR ${TILEPORT_QEMU})
