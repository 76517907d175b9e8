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
dir="$root/build"; [ "${1:-}" = "--sanitize" ] && dir="$root/build-asan"
cd "$dir"
ci_stage tests ctest --output-on-failure -j "$(nproc)" --timeout 600
if [ "${1:-}" != "--sanitize" ]; then
  ci_stage fuzz "$root/scripts/fuzz.sh" 20 "$(nproc)"
fi
