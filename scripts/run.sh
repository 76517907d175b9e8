#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (arguments are passed on,
# e.g. a scan to open).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/casting" "$@"
