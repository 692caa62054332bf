#!/usr/bin/env bash
# The register simulator for trying every road without a register: ecrsim on
# a pseudo-terminal with the sample register memory (tools/ecrsim/memory,
# copied once: `make reset-stage` starts it afresh), mapped as COM1 (and its
# modem lines) in the platform settings. Runs until Ctrl-C, SIGTERM or the
# simulator's end, and then puts the settings file back as it found it: a
# COM1 left behind would name a pseudo-terminal that no longer exists.
#
# With a sales model (RQ-K516U, RQ-K716U, TW-M880V) the simulator is that
# register instead: it runs on this run's own copy of the model's sales
# memory (tests/fixtures/sales/<model>/ecr; TEMP/register stays untouched),
# and the stage names the model while it runs: INI/kavora.ini (MACHINE_ID)
# and INI/mes_text.ini (MachienName), enciphered, and the sales set's
# Meltsys.ini (no programming items). At the end these files (and kavora's
# plain copies of the first two) go back byte for byte as well; the reports
# kavora stored meanwhile stay.
#
# register.sh <build folder> <stage folder> [model]
# register.sh --check-model [model]: refuses a model that is not a sales
# model (the list on stderr, status 2); no model is the RQ-K517V sample.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
models=(RQ-K516U RQ-K716U TW-M880V)

# The model's name as the stage spells it, or nothing when it is none of them.
model_name() {
    local m
    for m in "${models[@]}"; do
        [ "${1^^}" = "$m" ] && { echo "$m"; return; }
    done
    return 0
}
check_model() {
    [ -z "$1" ] || [ -n "$(model_name "$1")" ] && return 0
    echo "register: there is no sales register $1. MODEL is one of: ${models[*]}" \
        "(or none for the RQ-K517V). Nothing was changed." >&2
    return 2
}

if [ "${1:-}" = --check-model ]; then
    check_model "${2:-}"
    exit
fi
check_model "${3:-}" || exit 2
model=$(model_name "${3:-}")
B=$(realpath "$1") S=$(realpath "$2")
ini=${KAVORA_PLATFORM_INI:-${XDG_CONFIG_HOME:-$HOME/.config}/kavora/platform.ini}
# This run's own folder: the simulator's first line, its modem-lines file
# (outside the memory folder, which a user may replace while it runs), the
# settings and staged files as they were, and a sales model's memory.
run=$(mktemp -d "${TMPDIR:-/tmp}/kavora-register.XXXXXX")
had=0
sim='' touched=0 staged=()
# The staged files this run replaces, relative to the stage; kavora makes
# plain copies of the first two beside itself while it runs and enciphers
# them back into INI/ when it ends, so they go back as they were too.
sales_files=(INI/kavora.ini INI/mes_text.ini Meltsys.ini)

# put_file <from> <to>: a copy renamed into place, with its time kept.
put_file() {
    cp -p "$1" "$2.register.$$" && mv -f "$2.register.$$" "$2"
}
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
                put_file "$run/before" "$ini"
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
    if [ ${#staged[@]} -gt 0 ]; then
        local f
        for f in "${staged[@]}"; do
            if [ -e "$run/saved/$f" ]; then
                put_file "$run/saved/$f" "$S/$f" || echo "register: $S/$f could not be put back" >&2
            else
                find "$S/$(dirname "$f")" -maxdepth 1 -type f -iname "$(basename "$f")" -delete
            fi
        done
        echo "register: $S names the RQ-K517V again (kavora.ini, Mes_Text.ini and Meltsys.ini as they were)."
    fi
    rm -rf "$run"
}
trap set_back EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -n "$model" ]; then
    mem=$run/memory
    mkdir -p "$mem"
    cp "$here/../tests/fixtures/sales/${model,,}/ecr/"* "$mem/"
    # The model's files, made in the run folder and proven before the stage
    # is touched: the staged INI files deciphered, the model's name set, and
    # enciphered again with the stage's key.
    key=$S/scramble.key
    mkdir -p "$run/plain" "$run/enciphered" "$run/saved/INI"
    for f in kavora.ini mes_text.ini; do
        "$B/bin/scramble_stage" --key-file "$key" --decipher "$S/INI/$f" > "$run/plain/$f" || {
            echo "register: $S/INI/$f cannot be deciphered with $key. Nothing was changed." >&2
            exit 1
        }
    done
    "$B/bin/platcli" ini-set "$run/plain/kavora.ini" "SYSTEM INFO" MACHINE_ID "$model" > /dev/null
    "$B/bin/platcli" ini-set "$run/plain/mes_text.ini" SECTION MachienName "$model" > /dev/null
    "$B/bin/scramble_stage" --key-file "$key" --out "$run/enciphered" "$run/plain/kavora.ini" \
        "$run/plain/mes_text.ini"
    for f in kavora.ini mes_text.ini; do
        p=$(find "$S" -maxdepth 1 -type f -iname "$f" -printf '%f\n' | head -1)
        sales_files+=("${p:-$f}")
    done
    for f in "${sales_files[@]}"; do
        if [ -e "$S/$f" ]; then cp -p "$S/$f" "$run/saved/$f"; fi
    done
    staged=("${sales_files[@]}")
    put_file "$run/enciphered/kavora.ini" "$S/INI/kavora.ini"
    put_file "$run/enciphered/mes_text.ini" "$S/INI/mes_text.ini"
    put_file "$here/../data/sales/Meltsys.ini" "$S/Meltsys.ini"
else
    mem=$S/TEMP/register
    if [ ! -d "$mem" ]; then
        mkdir -p "$mem"
        cp "$here"/ecrsim/memory/* "$mem/"
    fi
fi
mkdir -p "$(dirname "$ini")"
if [ -e "$ini" ]; then cp -p "$ini" "$run/before" && had=1; fi
"$B/bin/ecrsim" --memory "$mem" --lines "$run/lines" --trace "$mem/trace.txt" > "$run/out" &
sim=$!
for _ in $(seq 100); do [ -s "$run/out" ] && break; sleep 0.05; done
read -r _ _ slave _ lines < "$run/out" || true
[ -n "${slave:-}" ] || { echo "ecrsim did not start" >&2; exit 1; }
touched=1
"$B/bin/platcli" ini-set "$ini" Serial COM1 "$slave" > /dev/null
"$B/bin/platcli" ini-set "$ini" ModemLines COM1 "file:$lines" > /dev/null
cp "$ini" "$run/written"
if [ -n "$model" ]; then
    echo "COM1 is the register simulator ($slave) as an $model, set in $ini; its memory: a copy of" \
        "tests/fixtures/sales/${model,,}/ecr. Ctrl-C ends it."
    echo "The stage names the $model until then: kavora.ini, Mes_Text.ini and Meltsys.ini go back as they" \
        "were when it ends; the sales reports stay below DATA/Sales-Report."
    echo "Next, in a second terminal: $2/kavora /s"
else
    echo "COM1 is the register simulator ($slave), set in $ini; its memory: $mem. Ctrl-C ends it."
fi
wait "$sim" || true
sim=''
