#!/usr/bin/env bash
# Times whole tileport runs against the same work done by standard tools and by two floors of
# a safe rewrite (bench/wholeBufferFloor.cpp, bench/streamingFloor.cpp: read, write a new file
# in the folder, give it the old identity, rename it over; no conversion), on this machine, in
# this run: every command once a round, in rotating order, several rounds, the median of each round's ratio.
# Also prints the conversion loops' throughput (Google Benchmark) and the peak memory of one big
# run (GNU time).
#
#   bench/run.sh      RUNS=9 bench/run.sh      BENCH_DIR=/some/disk bench/run.sh
#
# Needs cmake, a C++20 compiler, libbenchmark-dev, GNU time (Debian package "time") and GNU sed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-7}
bigSize=$((256 << 20))

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target tileport wholeBufferFloor streamingFloor \
  conversions_bench compare_bench >/dev/null
tool=$build/tileport
# The POSIX build, as macOS and the BSDs build it, reported beside the Linux one.
posixBuild=${POSIX_BUILD_DIR:-$root/build-bench-posix}
cmake -S "$root" -B "$posixBuild" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_PLATFORM=posix -DBUILD_TESTING=OFF >/dev/null
cmake --build "$posixBuild" -j8 --target tileport >/dev/null
posixTool=$posixBuild/tileport
wholeFloor=$build/bench/wholeBufferFloor
streamFloor=$build/bench/streamingFloor
[ -x /usr/bin/time ] || { echo "bench/run.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }

thp=/sys/kernel/mm/transparent_hugepage
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/tileport-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

seconds() { # the wall time of one command, in seconds
  local start end
  # Each run starts with the disk idle, so that none pays for the writeback of the one before.
  sync
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# rounds COMMAND...: runs every command once a round, starting one later each round, and
# leaves the times of command j in times.j.
rounds() {
  local count=$# i j k
  for ((j = 0; j < count; j++)); do : >"times.$j"; done
  local commands=("$@")
  for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < count; k++)); do
      j=$(((i + k) % count))
      seconds bash -c "${commands[j]}" >>"times.$j"
    done
  done
}

# race NAME "tileport command" [LABEL TARGET "floor command"]...: tileport's median, then each
# floor's median and tileport's time as a multiple of the floor's in the same round, the median
# of the rounds; a target of - is reported without one.
race() {
  local name=$1 ours=$2 j
  shift 2
  local labels=() targets=() floors=()
  while (($#)); do
    labels+=("$1") targets+=("$2") floors+=("$3")
    shift 3
  done
  rounds "$ours" "${floors[@]}"
  local a
  a=$(median <times.0)
  printf '%-40s tileport %.3f s\n' "$name" "$a"
  # The ratio is the median of each round's: runs of one round share the machine's state (its
  # load, its free memory), which moves more between rounds than the commands differ.
  for j in "${!floors[@]}"; do
    awk -v n="${labels[j]}" -v b="$(median <"times.$((j + 1))")" -v t="${targets[j]}" \
      -v r="$(paste -d ' ' times.0 "times.$((j + 1))" | awk '{ print $1 / $2 }' | median)" 'BEGIN {
      verdict = (t == "-") ? "" : sprintf("(target <= %.2f) %s", t, (r <= t ? "met" : "NOT MET"))
      printf "  %-38s %.3f s   tileport is %.2f x it %s\n", n, b, r, verdict
    }'
  done
}

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo "transparent huge pages: enabled $(cat "$thp/enabled" 2>/dev/null || echo '(none)'), defrag $(cat "$thp/defrag" 2>/dev/null || echo '(none)')"
echo "medians of $runs rounds; files in $work ($(stat -f -c %T "$work"))"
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
for copy in big.map copy.src copy.dst whole.raw stream.raw sed.raw posix.raw; do cp big.raw "$copy"; done
race "256 MiB tile file, -t" "'$tool' -t big.raw" \
  "cat src > dst" 1.5 "cat copy.src > copy.dst" \
  "cp src dst" - "cp copy.src copy.dst" \
  "whole-buffer floor" 0.8 "'$wholeFloor' whole.raw" \
  "streaming floor" - "'$streamFloor' stream.raw" \
  "sed -i -e ''" - "sed -i -e '' sed.raw" \
  "the POSIX build" - "'$posixTool' -t posix.raw"
race "256 MiB map file, -m" "'$tool' -m big.map" \
  "cat src > dst" 1.5 "cat copy.src > copy.dst"

mkdir batch copy batchWhole batchStream batchSed batchPosix
for ((g = 0; g < 1000; g++)); do
  name=$(printf 'batch/g%04d' "$g")
  head -c 2048 big.raw >"$name.map"
  head -c 16384 big.raw >"$name.raw"
  head -c 512 big.raw >"$name.pal"
done
cp batch/* copy/
cp batch/* batchWhole/
cp batch/* batchStream/
cp batch/* batchSed/
cp batch/* batchPosix/
for ((g = 0; g < 1000; g++)); do printf -- '-x\nbatch/g%04d\n' "$g"; done >batch.args
for ((g = 0; g < 1000; g++)); do printf -- '-x\nbatchPosix/g%04d\n' "$g"; done >batchPosix.args
printf '%s\n' batchWhole/* >batchWhole.args
printf '%s\n' batchStream/* >batchStream.args
printf '%s\n' batchSed/* >batchSed.args
# -n 4000 -x: one process takes all the files of a batch, or xargs fails.
race "1000 groups (3000 files), one process" "xargs -d '\n' -n 4000 -x -a batch.args '$tool'" \
  "cp of the 3000 files" 2.0 "cp batch/* copy/" \
  "whole-buffer floor" 1.15 "xargs -d '\n' -n 4000 -x -a batchWhole.args '$wholeFloor'" \
  "streaming floor" 1.15 "xargs -d '\n' -n 4000 -x -a batchStream.args '$streamFloor'" \
  "sed -i -e '' (same steps, GNU sed)" 1.0 "xargs -d '\n' -n 4000 -x -a batchSed.args sed -i -e ''" \
  "the POSIX build" - "xargs -d '\n' -n 4000 -x -a batchPosix.args '$posixTool'"
echo

echo "== peak memory, 256 MiB tile file"
peak=$(/usr/bin/time -f '%M' "$tool" -t big.raw 2>&1 >/dev/null | tail -n 1)
awk -v k="$peak" -v s="$bigSize" 'BEGIN {
  limit = (1.05 * s + 4 * 1048576) / 1024
  printf "peak %.1f MiB, limit %.1f MiB (1.05 x file + 4 MiB) %s\n", k / 1024, limit / 1024, (k <= limit ? "met" : "NOT MET")
}'
