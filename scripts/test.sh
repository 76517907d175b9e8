#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the fuzz targets with clang
# and runs each for 20 seconds (scripts/fuzz.sh). Pass --sanitize to run the tests in the
# ASan/UBSan Debug build instead (the fuzz stage is left out then).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
dir="$root/build"; [ "${1:-}" = "--sanitize" ] && dir="$root/build-asan"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
if [ "${1:-}" != "--sanitize" ]; then
  "$root/scripts/fuzz.sh" 20 "$(nproc)"
fi
