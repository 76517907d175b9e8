#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the fuzz targets with clang
# and runs each for 20 seconds (scripts/fuzz.sh). Pass --sanitize to run the tests in the
# ASan/UBSan Debug build instead (the fuzz stage is left out then). At the end, also after a
# failure, it prints the wall time of each stage. A tree it configures builds the benchmarks
# only to check that they build (scripts/build.sh --ci): measure them in a tree of your own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/ci-timing.sh"
trap ci_timing_report EXIT

ci_stage install "$root/scripts/install-deps.sh"
ci_stage build "$root/scripts/build.sh" --ci "$@"
# An entry may run ten minutes. The sanitized Debug build runs the program 10 to 20 times
# slower than the Release build (the coping and prepline entries take four to six minutes
# there on a quiet machine, past ten when every core is busy), so its entries get three times
# as long.
dir="$root/build"; timeout=600
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"; timeout=$((3 * timeout))
fi
cd "$dir"
ci_stage tests ctest --output-on-failure -j "$(nproc)" --timeout "$timeout"
if [ "${1:-}" != "--sanitize" ]; then
  ci_stage fuzz "$root/scripts/fuzz.sh" 20 "$(nproc)"
fi
