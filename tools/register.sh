#!/usr/bin/env bash
# The register simulator for trying every road without a register: ecrsim on
# a pseudo-terminal with the sample register memory (tools/ecrsim/memory,
# copied once: `make reset-stage` starts it afresh), mapped as COM1 (and its
# modem lines) in the platform settings. Runs until Ctrl-C.
# register.sh <build folder> <stage folder>
set -euo pipefail
B=$(realpath "$1") S=$(realpath "$2")
ini=${KAVORA_PLATFORM_INI:-${XDG_CONFIG_HOME:-$HOME/.config}/kavora/platform.ini}
mem=$S/TEMP/register
if [ ! -d "$mem" ]; then
    mkdir -p "$mem"
    cp "$(dirname "$0")"/ecrsim/memory/* "$mem/"
fi
mkdir -p "$(dirname "$ini")"
out=$(mktemp)
"$B/bin/ecrsim" --memory "$mem" --trace "$mem/trace.txt" > "$out" &
sim=$!
trap 'kill "$sim" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
read -r _ _ slave _ lines < "$out" || true
[ -n "${slave:-}" ] || { echo "ecrsim did not start" >&2; exit 1; }
"$B/bin/platcli" ini-set "$ini" Serial COM1 "$slave" > /dev/null
"$B/bin/platcli" ini-set "$ini" ModemLines COM1 "file:$lines" > /dev/null
echo "COM1 is the register simulator ($slave), set in $ini; its memory: $mem. Ctrl-C ends it."
wait "$sim"
