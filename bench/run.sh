#!/usr/bin/env bash
# Times whole tileport runs against the same work done by standard tools and by two floors of
# a safe rewrite (bench/wholeBufferFloor.cpp, bench/streamingFloor.cpp: read, write a new file
# in the folder, give it the old identity, rename it over; no conversion), on this machine, in
# this run: every command once a round, in rotating order, several rounds, comparing medians.
# Also weighs the huge-page advice on the buffer against none (the same tool built with
# TILEPORT_HUGE_PAGE_BUFFER) under each transparent huge page defrag setting (switched only when run
# as root, and restored on exit), and prints the conversion loops' throughput (Google
# Benchmark) and the peak memory of one big run (GNU time).
#
#   bench/run.sh      RUNS=9 bench/run.sh      BENCH_DIR=/some/disk bench/run.sh
#   THP_DEFRAG_SETTINGS="madvise defer never" bench/run.sh
#
# Needs cmake, a C++20 compiler, libbenchmark-dev and GNU time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-7}
defragSettings=${THP_DEFRAG_SETTINGS:-madvise never}
bigSize=$((256 << 20))

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target tileport tileport_hugePageBuffer wholeBufferFloor streamingFloor \
  conversions_bench compare_bench >/dev/null
tool=$build/tileport
hugeTool=$build/bench/tileport_hugePageBuffer
wholeFloor=$build/bench/wholeBufferFloor
streamFloor=$build/bench/streamingFloor
[ -x /usr/bin/time ] || { echo "bench/run.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }

thp=/sys/kernel/mm/transparent_hugepage
chosen() { sed 's/.*\[\(.*\)\].*/\1/' "$1"; } # the bracketed word of a setting
defragBefore=
[ -r "$thp/defrag" ] && defragBefore=$(chosen "$thp/defrag")

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/tileport-bench.XXXXXX")
cleanUp() {
  if [ -n "$defragBefore" ] && [ "$(chosen "$thp/defrag")" != "$defragBefore" ]; then
    echo "$defragBefore" >"$thp/defrag"
  fi
  rm -rf "$work"
}
trap cleanUp EXIT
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
# floor's and tileport's time as a multiple of it; a target of - is reported without one.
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
  for j in "${!floors[@]}"; do
    awk -v n="${labels[j]}" -v a="$a" -v b="$(median <"times.$((j + 1))")" -v t="${targets[j]}" 'BEGIN {
      r = a / b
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
for copy in big.map copy.src copy.dst whole.raw stream.raw; do cp big.raw "$copy"; done
race "256 MiB tile file, -t" "'$tool' -t big.raw" \
  "cat src > dst" 1.5 "cat copy.src > copy.dst" \
  "cp src dst" - "cp copy.src copy.dst" \
  "whole-buffer floor" 0.8 "'$wholeFloor' whole.raw" \
  "streaming floor" - "'$streamFloor' stream.raw"
race "256 MiB map file, -m" "'$tool' -m big.map" \
  "cat src > dst" 1.5 "cat copy.src > copy.dst"

mkdir batch copy batchWhole batchStream
for ((g = 0; g < 1000; g++)); do
  name=$(printf 'batch/g%04d' "$g")
  head -c 2048 big.raw >"$name.map"
  head -c 16384 big.raw >"$name.raw"
  head -c 512 big.raw >"$name.pal"
done
cp batch/* copy/
cp batch/* batchWhole/
cp batch/* batchStream/
for ((g = 0; g < 1000; g++)); do printf -- '-x\nbatch/g%04d\n' "$g"; done >batch.args
printf '%s\n' batchWhole/* >batchWhole.args
printf '%s\n' batchStream/* >batchStream.args
# -n 4000 -x: one process takes all the files of a batch, or xargs fails.
race "1000 groups (3000 files), one process" "xargs -d '\n' -n 4000 -x -a batch.args '$tool'" \
  "cp of the 3000 files" 2.0 "cp batch/* copy/" \
  "whole-buffer floor" 1.15 "xargs -d '\n' -n 4000 -x -a batchWhole.args '$wholeFloor'" \
  "streaming floor" 1.15 "xargs -d '\n' -n 4000 -x -a batchStream.args '$streamFloor'"
echo

echo "== huge-page advice on the buffer against none, 256 MiB tile file"
cp big.raw plain.raw
wallAndSystem() { # wall and system seconds of one command
  local start end
  sync
  start=$(date +%s%N)
  /usr/bin/time -f '%S' -o system.time "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v y="$(tail -n 1 system.time)" 'BEGIN { printf "%.4f %s", (e - s) / 1e9, y }'
}
# Huge pages the page faults got and missed, and direct compactions, over the whole machine.
faultCounters() { awk '$1 == "thp_fault_alloc" { a = $2 } $1 == "thp_fault_fallback" { f = $2 } $1 == "compact_stall" { c = $2 } END { print a + 0, f + 0, c + 0 }' /proc/vmstat; }
# timeOne TOOL FILE: wall and system seconds, then the counters' growth, as one line.
timeOne() {
  local before after times
  before=$(faultCounters)
  times=$(wallAndSystem "$1" -t "$2")
  after=$(faultCounters)
  echo "$times $before $after" | awk '{ printf "%s %s %d %d %d\n", $1, $2, $6 - $3, $7 - $4, $8 - $5 }'
}
weighHugePages() {
  local i
  : >huge.times
  : >plain.times
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      timeOne "$hugeTool" big.raw >>huge.times
      timeOne "$tool" plain.raw >>plain.times
    else
      timeOne "$tool" plain.raw >>plain.times
      timeOne "$hugeTool" big.raw >>huge.times
    fi
  done
  summary() { # median wall, median system, huge pages got and missed, compactions, each run on average
    local f=$1
    echo "$(cut -d' ' -f1 "$f" | median) $(cut -d' ' -f2 "$f" | median) $(awk '{ a += $3; m += $4; c += $5 } END { printf "%.0f %.0f %.0f", a / NR, m / NR, c / NR }' "$f")"
  }
  awk -v d="$1" -v h="$(summary huge.times)" -v p="$(summary plain.times)" 'BEGIN {
    split(h, H, " "); split(p, P, " ")
    printf "defrag %-8s huge-page buffer %.3f s (system %.2f s; %d huge pages, %d missed, %d compactions a run)\n", d, H[1], H[2], H[3], H[4], H[5]
    printf "                plain buffer     %.3f s (system %.2f s; %d huge pages, %d missed, %d compactions a run)   huge is %.2f x plain\n", P[1], P[2], P[3], P[4], P[5], H[1] / P[1]
  }'
}
if ! grep -qa madvise "$hugeTool"; then
  echo "note: convert/rewrite/fileBuffer.cpp gives no huge-page advice under TILEPORT_HUGE_PAGE_BUFFER: both are the same tool"
fi
if [ -z "$defragBefore" ]; then
  echo "no transparent huge pages here: one measurement"
  weighHugePages "(none)"
elif [ "$(id -u)" -eq 0 ] && [ -w "$thp/defrag" ]; then
  for setting in $defragSettings; do
    echo "$setting" >"$thp/defrag"
    weighHugePages "$setting"
  done
  echo "$defragBefore" >"$thp/defrag"
else
  echo "not root: measured under the current defrag setting only"
  weighHugePages "$defragBefore"
fi
echo

echo "== peak memory, 256 MiB tile file"
peak=$(/usr/bin/time -f '%M' "$tool" -t big.raw 2>&1 >/dev/null | tail -n 1)
awk -v k="$peak" -v s="$bigSize" 'BEGIN {
  limit = (1.05 * s + 4 * 1048576) / 1024
  printf "peak %.1f MiB, limit %.1f MiB (1.05 x file + 4 MiB) %s\n", k / 1024, limit / 1024, (k <= limit ? "met" : "NOT MET")
}'
