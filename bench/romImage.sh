#!/usr/bin/env bash
# Times whole tileview runs that make a ROM image (--rom) against runs that draw the same group's
# picture, for the example group and for a map of 256 x 256 cells: both commands once a round,
# in alternating order, several rounds; prints the medians and their ratio.
#
#   bench/romImage.sh      RUNS=21 bench/romImage.sh
#
# Needs cmake, a C++20 compiler, nasm and libpng.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-11}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target tileview tileport >/dev/null
view=$build/tileview

work=$(mktemp -d "${TMPDIR:-/tmp}/tileview-rom-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The example group as tileport converts it; a 256 x 256-cell map over 1024 tiles and 16
# palettes of random bytes (the top four bits of a colour are not read).
cp "$root"/examples/demo.{map,raw,pal} .
"$build/tileport" -x demo >/dev/null
head -c $((256 * 256 * 2)) /dev/urandom >big.map
head -c $((1024 * 32)) /dev/urandom >big.raw
head -c 512 /dev/urandom >big.pal

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for case in "demo 32" "big 256"; do
  set -- $case
  group=$1 width=$2
  : >rom.times
  : >png.times
  for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
      seconds "$view" --rom --width "$width" "$group" out.wsc >>rom.times
      seconds "$view" --layout wsc --width "$width" "$group" out.png >>png.times
    else
      seconds "$view" --layout wsc --width "$width" "$group" out.png >>png.times
      seconds "$view" --rom --width "$width" "$group" out.wsc >>rom.times
    fi
  done
  rom=$(median <rom.times)
  png=$(median <png.times)
  awk -v g="$group" -v w="$width" -v r="$rom" -v p="$png" -v n="$runs" 'BEGIN {
    printf "%-5s %4s cells wide: --rom %.2f ms, picture %.2f ms, image/picture %.3f (medians of %d)\n",
      g, w, r * 1000, p * 1000, r / p, n }'
done
