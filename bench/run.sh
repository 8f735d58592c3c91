#!/usr/bin/env bash
# Times whole tileport runs against the same work done by standard tools, on this machine, in
# this run: alternating, several times each, comparing medians. Also prints the conversion
# loops' throughput (Google Benchmark) and the peak memory of one big run (GNU time).
#
#   bench/run.sh            RUNS=9 bench/run.sh        BENCH_DIR=/some/disk bench/run.sh
#
# Needs cmake, a C++20 compiler, libbenchmark-dev and GNU time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-7}
bigSize=$((256 << 20))

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j --target tileport conversions_bench compare_bench >/dev/null
tool=$build/tileport
[ -x /usr/bin/time ] || { echo "bench/run.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/tileport-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

seconds() { # the wall time of one command, in seconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare NAME TARGET "tileport command" "floor command": alternate runs, then print the ratio.
compare() {
  local name=$1 target=$2 ours=$3 floor=$4 i
  : >ours.times
  : >floor.times
  for ((i = 0; i < runs; i++)); do
    seconds bash -c "$ours" >>ours.times
    seconds bash -c "$floor" >>floor.times
  done
  local a b
  a=$(median <ours.times)
  b=$(median <floor.times)
  awk -v n="$name" -v a="$a" -v b="$b" -v t="$target" 'BEGIN {
    r = a / b
    printf "%-34s tileport %.3f s   floor %.3f s   ratio %.2f (target <= %.2f) %s\n", n, a, b, r, t, (r <= t ? "met" : "NOT MET")
  }'
}

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo "medians of $runs alternating runs; files in $work"
echo

echo "== conversion loops, one core"
"$build/bench/conversions_bench" --benchmark_filter='/67108864' --benchmark_min_time=0.5 2>/dev/null |
  awk '/bytes_per_second/ { for (i = 1; i <= NF; i++) if ($i ~ /bytes_per_second/) { split($i, v, "="); printf "%-10s %s (target >= 4 GB/s)\n", $1, v[2] } }'
echo

echo "== tileview --compare, both groups drawn and compared, one core"
"$build/bench/compare_bench" --benchmark_min_time=0.5 2>/dev/null | awk '/^compare/'
echo "(targets: the example group well under 10 ms, 64 x 64 cells a few tens of ms)"
echo

echo "== whole runs"
head -c "$bigSize" /dev/urandom >big.raw
cp big.raw big.map
cp big.raw floor.src
cp big.raw floor.dst
compare "256 MiB tile file vs cat" 1.5 "'$tool' -t big.raw" "cat floor.src > floor.dst"
compare "256 MiB map file vs cat" 1.5 "'$tool' -m big.map" "cat floor.src > floor.dst"

mkdir batch copy
for ((g = 0; g < 1000; g++)); do
  name=$(printf 'batch/g%04d' "$g")
  head -c 2048 big.raw >"$name.map"
  head -c 16384 big.raw >"$name.raw"
  head -c 512 big.raw >"$name.pal"
done
args=()
for ((g = 0; g < 1000; g++)); do args+=(-x "$(printf 'batch/g%04d' "$g")"); done
# Read back with -n 2000 -x: one tileport process takes all 1000 groups, or xargs fails.
printf '%s\n' "${args[@]}" >batch.args
cp batch/* copy/
compare "1000 groups (3000 files) vs cp" 2.0 "xargs -d '\n' -n 2000 -x -a batch.args '$tool'" "cp batch/* copy/"
echo

echo "== peak memory, 256 MiB tile file"
peak=$(/usr/bin/time -f '%M' "$tool" -t big.raw 2>&1 >/dev/null | tail -n 1)
awk -v k="$peak" -v s="$bigSize" 'BEGIN {
  limit = (1.05 * s + 4 * 1048576) / 1024
  printf "peak %.1f MiB, limit %.1f MiB (1.05 x file + 4 MiB) %s\n", k / 1024, limit / 1024, (k <= limit ? "met" : "NOT MET")
}'
