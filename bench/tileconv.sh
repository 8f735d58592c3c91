#!/usr/bin/env bash
# Times whole tileconv runs on the benchmark's backgrounds (bench/backgroundFixtures.hpp): the
# 8-bit screen of 849 tiles and 531 colour sets, the 128 x 128-cell affine map, and the 4-bit
# group against tileport converting the same files in place, every command once a round in
# rotating order, medians of RUNS rounds; then the peak memory of each (GNU time).
#
#   bench/tileconv.sh      RUNS=21 bench/tileconv.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-15}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target tileport tileconv makeBackgrounds tileconv_bench >/dev/null
[ -x /usr/bin/time ] || { echo "bench/tileconv.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tileconv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/makeBackgrounds" .
for suffix in map raw pal; do cp "fourbit.$suffix" "inplace.$suffix"; done

conv=$build/tileconv
commands=("$conv --bits 8 eightbit out8" "$conv --affine affine outa" "$conv --width 64 fourbit out4"
  "$build/tileport -x inplace")
names=("8-bit, 849 tiles, 531 colour sets" "affine, 128 x 128 cells" "4-bit, 64 x 64 cells"
  "tileport -x on the same 4-bit group")
seconds() {
  sync
  local start end
  start=$(date +%s%N)
  $1 >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.5f\n", (e - s) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
count=${#commands[@]}
for ((j = 0; j < count; j++)); do : >"times.$j"; done
for ((i = 0; i < runs; i++)); do
  for ((k = 0; k < count; k++)); do
    j=$(((i + k) % count))
    seconds "${commands[j]}" >>"times.$j"
  done
done
for ((j = 0; j < count; j++)); do
  memory=$(/usr/bin/time -f %M ${commands[j]} 2>&1 >/dev/null | tail -1)
  printf '%-40s median %.4f s   peak %s KiB\n' "${names[j]}" "$(median <"times.$j")" "$memory"
done
echo "4-bit, tileconv / tileport: $(awk -v a="$(median <times.2)" -v b="$(median <times.3)" 'BEGIN { printf "%.2f", a / b }')"
"$build/bench/tileconv_bench" --benchmark_min_time=0.2
