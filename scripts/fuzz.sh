#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (the readers with the address and
# undefined-behaviour sanitizers, the rest from the regular build's framework library, which is
# built first when it is missing) and runs every target for the given time.
#
#   scripts/fuzz.sh [seconds per target, default 20] [targets at a time, default 1] [target...]
#
# Each run starts from the checked-in seeds (tests/fuzz/corpus/<target>) and keeps what it finds
# in build-fuzz/runs/<target>/. An input that crashes, hangs (10 s), or allocates more than
# 512 MB at once is a finding: it is saved there as crash-*, timeout-*, oom-* or leak-*, and the
# script ends non-zero. So does a target whose run reached fewer coverage edges than its floor
# in tests/fuzz/coverage-floors.txt (or that has no floor there): a build change that leaves a
# reader uninstrumented, or a target that no longer reaches its reader, fails the stage instead
# of reporting "0 findings" of a run that tested nothing. Run inside `nice` on a shared machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
parallel=${2:-1}
shift $(( $# < 2 ? $# : 2 ))

framework="$root/build/libqnl.a"
if [ ! -f "$framework" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j "$(nproc)" --target qnl
fi
dir="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQNL_FUZZ=ON \
  -DQNL_FUZZ_FRAMEWORK="$framework" >/dev/null
cmake --build "$dir" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$dir"/tests/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

run_one() {
  local target=$1 work="$dir/runs/$1"
  mkdir -p "$work/corpus"
  rm -f "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$work"/slow-unit-*
  "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$root/tests/fuzz/corpus/$target" >"$work/log.txt" 2>&1 || true
}

floors="$root/tests/fuzz/coverage-floors.txt"

report() {
  local target=$1 work="$dir/runs/$1" runs rate findings edges floor
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'exec/s: [0-9]*' "$work/log.txt" | tail -1 | grep -o '[0-9]*$' || true)
  edges=$(grep -o 'cov: [0-9]*' "$work/log.txt" | tail -1 | grep -o '[0-9]*$' || true)
  floor=$(awk -v t="$target" '$1 == t { print $2 }' "$floors" 2>/dev/null || true)
  findings=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  if ! grep -q 'stat::number_of_executed_units' "$work/log.txt"; then
    findings=$((findings > 0 ? findings : 1))
  fi
  printf '%-16s %10s runs %8s exec/s %6s edges (floor %s) %3d findings\n' "$target" "${runs:-?}" "${rate:-?}" \
    "${edges:-?}" "${floor:-none}" "$findings"
  if [ "$findings" -gt 0 ]; then
    grep -m 5 -E 'ERROR|SUMMARY|runtime error' "$work/log.txt" | sed 's/^/    /' || true
    return 1
  fi
  if [ -z "$floor" ]; then
    echo "    no coverage floor for $target in tests/fuzz/coverage-floors.txt"
    return 1
  fi
  if [ "${edges:-0}" -lt "$floor" ]; then
    echo "    $target reached ${edges:-no} coverage edges, below its floor of $floor: the fuzz build does not reach the reader"
    return 1
  fi
}

for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  for target in "${targets[@]:i:parallel}"; do run_one "$target" & done
  wait
done
status=0
for target in "${targets[@]}"; do report "$target" || status=1; done
exit $status
