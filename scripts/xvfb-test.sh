#!/usr/bin/env bash
# Runs a test program under a virtual X server of its own (1280 x 1024, 24 bits). The server
# picks a free display itself and reports it on a pipe (-displayfd), so that many runs can start
# at the same moment without racing for a display number. Listing the tests needs no display.
# Exit code 77 (the test counts as skipped) when Xvfb is not installed.
set -u
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed: test skipped"
  exit 77
fi
tmp=$(mktemp -d)
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
server=$!
# The server may miss the first SIGTERM (one that arrives while it resets after its last client
# left is lost), so it gets five seconds to end and is killed outright after that.
stop_server() {
  kill "$server" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$tmp"
}
trap stop_server EXIT
# The read ends when the server writes its display number once it accepts clients, or with
# nothing when the server fails and closes the pipe.
display=""
read -r -t 60 display <"$tmp/display" || true
if [ -z "$display" ]; then
  echo "The virtual X server did not start:"
  cat "$tmp/xvfb.log"
  exit 1
fi
DISPLAY=":$display" "$@"
