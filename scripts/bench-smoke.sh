#!/usr/bin/env bash
# The benchmarks' smoke run: the smallest case of every benchmark, each run once, all in one
# process as `make bench` runs them, so a case that breaks the cases after it shows. The
# cases that take minutes even at their smallest in the sanitized build (million-element
# meshes, level-3 cages, the reference libraries' Booleans, the scene editor's scene of 10k
# objects) are left to `make bench`. TARN_BENCH_SMOKE also makes the large fixtures of the
# cases kept small (caseSize in bench/BenchHeld.h): a hemisphere, a sculpted level or a scene
# of thousands of objects whatever the case's arguments.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 path/to/tarnbench [benchmark options...]" >&2
  exit 2
fi
bench="$1"
shift
export TARN_BENCH_SMOKE=1
slow='Million|million|Boolean|Reference|LevelThree|BoxTree|NormalMapBake|LevelElementSizes|FrameDragStep|SceneEditor|boostWithinOnGrid|levelUpkeep'
# Of each family's cases, the one whose numeric arguments add up least: sizes dominate them.
chosen=$("$bench" --benchmark_list_tests | grep -Ev "$slow" | awk -F/ '
  { sum = 0
    for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+$/) sum += $i
    if (!($1 in best) || sum < least[$1]) { best[$1] = $0; least[$1] = sum } }
  END { for (family in best) print best[family] }')
if [ -z "$chosen" ]; then
  echo "$0: no benchmark cases listed" >&2
  exit 1
fi
filter="^($(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$chosen" | paste -sd'|'))\$"
exec "$bench" --benchmark_min_time=1e-9 --benchmark_repetitions=1 "--benchmark_filter=$filter" "$@"
