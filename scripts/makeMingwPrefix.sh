#!/usr/bin/env bash
# Makes PREFIX with zlib and libpng for 64-bit Windows, as static libraries, for the mingw-w64
# cross build (cmake/toolchains/mingw-w64-x86_64.cmake):
#   scripts/makeMingwPrefix.sh PREFIX
# zlib is Debian's (libz-mingw-w64-dev); libpng is built from Debian's source package, fetched
# with apt-get source (apt with a state of its own: privateApt.sh).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PREFIX" >&2; exit 2; }
scripts=$(cd "$(dirname "$0")" && pwd)
toolchain="$scripts/../cmake/toolchains/mingw-w64-x86_64.cmake"
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
mingw=/usr/x86_64-w64-mingw32
[ -f "$mingw/lib/libz.a" ] || { echo "$0: $mingw/lib/libz.a is missing: apt-get install libz-mingw-w64-dev" >&2; exit 1; }

# Only the static zlib, so that nothing links the DLL's import library instead.
mkdir -p "$prefix/include" "$prefix/lib"
cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
cp "$mingw/lib/libz.a" "$prefix/lib/"

work="$prefix.work"
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=scripts/privateApt.sh
. "$scripts/privateApt.sh"
privateApt "$work/apt" "$(dpkg --print-architecture)"
# The newest version the archive can give: an index may name one a mirror does not hold yet.
for version in $(apt-cache "${aptIn[@]}" showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -r -V); do
  (cd "$work" && apt-get "${aptIn[@]}" source --download-only "libpng1.6=$version") && break
  rm -f "$work"/libpng1.6_*
done
dsc=$(ls "$work"/libpng1.6_*.dsc)
dpkg-source --no-check -x "$dsc" "$work/libpng"

cmake -S "$work/libpng" -B "$work/build" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
cmake --build "$work/build" -j"$(nproc)"
cmake --install "$work/build"
rm -rf "$work"
echo "zlib and libpng for mingw-w64 in $prefix"
