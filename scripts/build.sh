#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (Ninja, ccache, OpenMP).
# Pass --sanitize for a Debug build with ASan and UBSan in build-asan/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"; args=(-DCMAKE_BUILD_TYPE=Debug -DQNL_SANITIZE=ON)
else
  dir="$root/build"; args=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
