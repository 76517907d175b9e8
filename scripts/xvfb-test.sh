#!/usr/bin/env bash
# Runs a test program under a virtual X server (1280 x 1024, 24 bits). Exit code 77 (the test
# counts as skipped) when xvfb-run is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not installed: test skipped"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
