#!/usr/bin/env bash
# The stage keeps what the user made of it: settings files and folder
# contents stay, programs and shipped files follow the installation.
set -euo pipefail
sync=$1
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
src=$t/install dst=$t/stage
mkdir -p "$src/INI" "$src/DATA"
echo prog1 > "$src/kavora"; echo ini1 > "$src/INI/K.ini"; echo set1 > "$src/KAVORA.INI"
printf 'shipped kavora\nshipped INI/K.ini\nsettings KAVORA.INI\nfolder DATA\n' > "$t/manifest"
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$sync" "$src" "$dst" "$t/manifest"
[ "$(cat "$dst/kavora")" = prog1 ] && [ "$(cat "$dst/INI/K.ini")" = ini1 ] && [ "$(cat "$dst/KAVORA.INI")" = set1 ] \
  || fail "first stage"
[ -d "$dst/DATA" ] || fail "folder not made"

# The user's settings and data, a shipped file changed in the stage, a new build.
echo mine > "$dst/KAVORA.INI"; echo rec > "$dst/DATA/pludata.lnk"
echo edited > "$dst/INI/K.ini"; touch -d '+1 minute' "$dst/INI/K.ini"
echo prog2 > "$src/kavora"; touch -d '+2 minutes' "$src/kavora"
echo set2 > "$src/KAVORA.INI"
bash "$sync" "$src" "$dst" "$t/manifest"
[ "$(cat "$dst/kavora")" = prog2 ] || fail "new program not staged"
[ "$(cat "$dst/INI/K.ini")" = ini1 ] || fail "shipped file changed in the stage not restored"
[ "$(cat "$dst/KAVORA.INI")" = mine ] || fail "settings file overwritten"
[ "$(cat "$dst/DATA/pludata.lnk")" = rec ] || fail "folder contents touched"
! ls -A "$dst" "$dst/INI" | grep -q '\.stage\.' || fail "temporary copy left"

echo "kavora" > "$t/bad"; sed -i 's/^/shipped /' "$t/bad"; echo "shipped gone" >> "$t/bad"
if bash "$sync" "$src" "$dst" "$t/bad" 2>"$t/err"; then fail "missing file accepted"; fi
grep -q "gone is missing" "$t/err" || fail "missing file not named"
echo ok
