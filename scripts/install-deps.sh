#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test; does nothing for
# packages that are already there. Also makes the comma-decimal locale the locale tests use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"

# Another installation may hold the package manager's locks: apt waits up to ten minutes for
# them instead of failing at once; the package lists' lock is waited for by trying again.
wait_lock=(-o DPkg::Lock::Timeout=600)
update_lists() {
  for _ in $(seq 60); do
    $sudo apt-get "${wait_lock[@]}" update -q && return 0
    echo "apt-get update failed (another installation running?): trying again in 10 s"
    sleep 10
  done
  return 1
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update_lists
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: de_DE.UTF-8 locale not generated"
fi
