#!/usr/bin/env bash
# Makes a sysroot for cross-building and testing on another Debian architecture: the libraries
# tileport links (libpng, zlib, libacl, libattr) with the C library they need, as Debian builds
# them for that architecture, unpacked into a folder (apt with a state of its own:
# privateApt.sh).
#   scripts/makeSysroot.sh s390x SYSROOT
# then: cmake --toolchain cmake/toolchains/s390x-linux-gnu.cmake -DCMAKE_SYSROOT=SYSROOT ...
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEBIAN-ARCHITECTURE SYSROOT" >&2; exit 2; }
arch=$1
mkdir -p "$2"
sysroot=$(cd "$2" && pwd)
# shellcheck source=scripts/privateApt.sh
. "$(dirname "$0")/privateApt.sh"
state="$sysroot.apt"
privateApt "$state" "$arch"
# Nothing counts as installed, so the download is the whole closure of what the build needs;
# libc-bin brings the C.UTF-8 locale, built for the architecture, by which names are compared.
apt-get "${aptIn[@]}" install --download-only -y libc6-dev libc-bin libstdc++6 libpng-dev zlib1g-dev libacl1-dev libattr1-dev
for package in "$state"/archives/*.deb; do
  dpkg-deb -x "$package" "$sysroot"
done

# Absolute symbolic links would lead out of the sysroot, to the machine's own files.
find "$sysroot" -type l -lname '/*' | while read -r link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
done
# /lib and the rest are /usr's, as on the machine itself (packages still ship /lib/ld64.so.1
# pointing into a folder that only /usr holds).
for dir in lib lib64 bin sbin; do
  [ -d "$sysroot/usr/$dir" ] || continue
  if [ -d "$sysroot/$dir" ] && [ ! -L "$sysroot/$dir" ]; then
    cp -a "$sysroot/$dir/." "$sysroot/usr/$dir/"
    rm -rf "${sysroot:?}/$dir"
  fi
  [ -e "$sysroot/$dir" ] || ln -s "usr/$dir" "$sysroot/$dir"
done
echo "sysroot for $arch in $sysroot"
