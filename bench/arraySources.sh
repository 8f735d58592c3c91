#!/usr/bin/env bash
# The memory and time of reading a background from its array source: a map of 8 Mi entries as a
# C source and as an assembler source (bench/makeArraySources.cpp), against the same background
# as three plain files, each read by `tileview --info` and converted by `tileconv`. Prints each
# run's peak memory (GNU time), the median of RUNS runs' times, and the goal for a source: its
# size and twice the decoded data.
#
#   bench/arraySources.sh      RUNS=9 bench/arraySources.sh      ENTRIES=1048576 bench/arraySources.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-5}
entries=${ENTRIES:-$((8 << 20))}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILEPORT_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target tileview tileconv makeArraySources >/dev/null
[ -x /usr/bin/time ] || { echo "bench/arraySources.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/array-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/makeArraySources" . "$entries"

width=4096
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
decoded=$((entries * 2))
echo "map of $entries entries: $(mib "$decoded") decoded"
for group in big.c big.s plain; do
  if [ "$group" = plain ]; then
    echo "plain.map, .raw, .pal: $(mib "$(stat -c %s plain.map)") of map"
  else
    size=$(stat -c %s "$group")
    echo "$group: $(mib "$size"), goal $(mib $((size + 2 * decoded))) (its size and twice the decoded data)"
  fi
  for command in "$build/tileview --info --width $width $group" "$build/tileconv --width $width $group out"; do
    : >times
    for ((i = 0; i < runs; i++)); do
      /usr/bin/time -f "%e %M" -o measured $command >/dev/null
      cat measured >>times
    done
    peak=$(awk '{ print $2 }' times | sort -g | tail -1)
    printf '  %-14s median %.2f s   peak %s\n' "${command#"$build"/}" "$(awk '{ print $1 }' times | median)" \
      "$(mib $((peak * 1024)))"
  done
done
