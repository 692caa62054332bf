#!/usr/bin/env bash
# Installs the Debian packages of .ci/debian-packages.txt that dpkg does not
# already know as installed. Runs apt-get update at most once. With "run",
# only what the programs need to build and run (no "tests" packages).
set -euo pipefail
cd "$(dirname "$0")/.."
only_run=0
[ "${1:-}" = run ] && only_run=1
missing=()
while read -r line; do
  pkg=${line%%#*}; pkg=${pkg//[[:space:]]/}
  [ "$only_run" = 1 ] && [[ "$line" == *"# tests"* ]] && continue
  [ -n "$pkg" ] || continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < .ci/debian-packages.txt
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
