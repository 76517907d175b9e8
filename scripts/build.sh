#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (Ninja, ccache, OpenMP): every target, or
# only the targets named (e.g. "casting", the program). Pass --sanitize first for a Debug build
# with ASan and UBSan in build-asan/. --ci before that (scripts/test.sh) configures a new tree
# for the CI, whose benchmarks are only built, never run (QNL_BENCH_COMPILE_CHECK).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ci=()
if [ "${1:-}" = "--ci" ]; then
  shift
  ci=(-DQNL_BENCH_COMPILE_CHECK=ON)
fi
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir="$root/build-asan"; args=(-DCMAKE_BUILD_TYPE=Debug -DQNL_SANITIZE=ON)
else
  dir="$root/build"; args=(-DCMAKE_BUILD_TYPE=Release)
fi
# A configured tree is not configured again: Ninja re-runs CMake itself when a list changed.
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" "${ci[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
