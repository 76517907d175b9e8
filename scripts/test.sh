#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Pass --sanitize to run them in the
# ASan/UBSan Debug build instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
dir="$root/build"; [ "${1:-}" = "--sanitize" ] && dir="$root/build-asan"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
