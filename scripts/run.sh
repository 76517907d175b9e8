#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) when it is not built yet or its
# sources changed, and starts it (arguments are passed on, e.g. a scan to open).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" casting
exec "$root/build/casting" "$@"
