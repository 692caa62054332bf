#!/usr/bin/env bash
# The register simulator for trying every road without a register: ecrsim on
# a pseudo-terminal with the sample register memory (tools/ecrsim/memory,
# copied once: `make reset-stage` starts it afresh), mapped as COM1 (and its
# modem lines) in the platform settings. Runs until Ctrl-C, SIGTERM or the
# simulator's end, and then puts the settings file back as it found it: a
# COM1 left behind would name a pseudo-terminal that no longer exists.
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
# This run's own folder: the simulator's first line, its modem-lines file
# (outside the memory folder, which a user may replace while it runs) and
# the settings as they were.
run=$(mktemp -d "${TMPDIR:-/tmp}/kavora-register.XXXXXX")
had=0
if [ -e "$ini" ]; then cp -p "$ini" "$run/before" && had=1; fi
sim='' touched=0
set_back() {
    trap - EXIT INT TERM
    if [ -n "$sim" ]; then
        kill -TERM "$sim" 2> /dev/null || true
        wait "$sim" 2> /dev/null || true
    fi
    if [ $touched = 1 ]; then
        if [ ! -f "$run/written" ] || cmp -s "$ini" "$run/written"; then
            # Untouched since: the file as it was, byte for byte.
            if [ $had = 1 ]; then
                cp -p "$run/before" "$ini.register.$$" && mv -f "$ini.register.$$" "$ini"
            else
                rm -f "$ini"
            fi
        else
            # Changed meanwhile: only the two keys this run set go back.
            for k in "Serial COM1" "ModemLines COM1"; do
                old=''
                [ $had = 1 ] && old=$("$B/bin/platcli" ini-get "$run/before" $k '' 1024 2> /dev/null |
                    sed -n 's/^returned=[0-9]* value=\[\(.*\)\]$/\1/p')
                [ -n "$old" ] || old=-
                "$B/bin/platcli" ini-set "$ini" $k "$old" > /dev/null || true
            done
        fi
        echo "register: $ini is back as it was."
    fi
    rm -rf "$run"
}
trap set_back EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"$B/bin/ecrsim" --memory "$mem" --lines "$run/lines" --trace "$mem/trace.txt" > "$run/out" &
sim=$!
for _ in $(seq 100); do [ -s "$run/out" ] && break; sleep 0.05; done
read -r _ _ slave _ lines < "$run/out" || true
[ -n "${slave:-}" ] || { echo "ecrsim did not start" >&2; exit 1; }
touched=1
"$B/bin/platcli" ini-set "$ini" Serial COM1 "$slave" > /dev/null
"$B/bin/platcli" ini-set "$ini" ModemLines COM1 "file:$lines" > /dev/null
cp "$ini" "$run/written"
echo "COM1 is the register simulator ($slave), set in $ini; its memory: $mem. Ctrl-C ends it."
wait "$sim" || true
sim=''
