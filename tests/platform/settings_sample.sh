#!/usr/bin/env bash
# The sample platform settings name every key the programs read: each
# plat::settings().value("Section", "Key") in the sources has its section in
# the sample and the key under it (set, or named in a comment for keys such as
# COM1..COM4 that have no default).
set -uo pipefail
src="$KV_SOURCE_DIR"
sample="$src/data/platform/platform.ini.sample"
fails=0
while IFS=$'\t' read -r section key; do
    body=$(awk -v s="[$section]" 'tolower($0) == tolower(s) { on = 1; next } /^\[/ { on = 0 } on' "$sample")
    if [ -z "$body" ]; then
        echo "FAIL: the sample has no [$section] (read as $section/$key)"
        fails=$((fails + 1))
    elif ! grep -qiE "(^|[^A-Za-z])$key" <<<"$body"; then
        echo "FAIL: [$section] of the sample does not name $key"
        fails=$((fails + 1))
    fi
done < <(grep -rhoE --include='*.cpp' 'settings\(\)\.value\("[^"]+", *"[^"]+"' \
             "$src"/platform "$src"/ui "$src"/core "$src"/cards "$src"/home "$src"/transfer "$src"/sales \
             "$src"/logo "$src"/communicator "$src"/engine "$src"/link "$src"/scramble "$src"/converter "$src"/tools \
         | sed -E 's/.*value\("([^"]+)", *"([^"]+)"/\1\t\2/' | sort -u)
found=$(grep -rhoE --include='*.cpp' 'settings\(\)\.value\(' "$src"/platform "$src"/communicator | wc -l)
if [ "$found" -eq 0 ]; then
    echo "FAIL: no settings read found in the sources"
    fails=$((fails + 1))
fi
[ "$fails" -eq 0 ] && echo "every key read is in the sample"
exit $((fails > 0))
