#!/usr/bin/env bash
# The real program in a scratch installation: a second copy says so on stderr,
# shows its box, and leaves the running copy and its files alone.
set -euo pipefail
inst="$KV_TEST_TMP/inst"
rm -rf "$KV_TEST_TMP"; mkdir -p "$inst"/{DATA,TEMP,KAVORA01,Communicator}
cp "$KV_INSTALL_DIR/kavora" "$inst/"
for f in kavora.ini Kavrsys.ini Meltsys.ini Mes_Text.ini Code.ini DispPgm1.ini DispSrv1.ini scramble.ini; do
    cp "$KV_SOURCE_DIR/data/$f" "$inst/"
done
cp "$KV_STUB_SCRAMBLE" "$inst/libscramble.so"
export KV_STUB_SCRAMBLE_LOG="$KV_TEST_TMP/stub.log"

"$inst/kavora" >/dev/null 2>"$KV_TEST_TMP/first.err" &
first=$!
second=
trap 'kill "$first" ${second:+"$second"} 2>/dev/null || true' EXIT
for _ in $(seq 200); do [[ -s "$KV_STUB_SCRAMBLE_LOG" ]] && break; sleep 0.05; done
[[ -s "$KV_STUB_SCRAMBLE_LOG" ]] || { echo "the first copy never asked to decipher"; exit 1; }
sleep 1   # its first window has loaded (and deleted the old work files)
echo work > "$inst/DATA/a.lnk"
before=$(cd "$inst" && stat -c '%n %s %Y' Kavrsys.ini Meltsys.ini && md5sum Kavrsys.ini Meltsys.ini)
calls=$(cat "$KV_STUB_SCRAMBLE_LOG")

"$inst/kavora" >/dev/null 2>"$KV_TEST_TMP/second.err" &
second=$!
for _ in $(seq 200); do grep -q "another copy" "$KV_TEST_TMP/second.err" && break; sleep 0.05; done
grep -qx "kavora: another copy is running" "$KV_TEST_TMP/second.err" ||
    { echo "second copy said: $(cat "$KV_TEST_TMP/second.err")"; exit 1; }
sleep 0.3
kill -0 "$second" || { echo "the second copy showed no box"; exit 1; }
kill -0 "$first" || { echo "the first copy ended"; exit 1; }
after=$(cd "$inst" && stat -c '%n %s %Y' Kavrsys.ini Meltsys.ini && md5sum Kavrsys.ini Meltsys.ini)
[[ "$before" == "$after" ]] || { echo "the second copy changed the INI files"; exit 1; }
[[ "$(cat "$KV_STUB_SCRAMBLE_LOG")" == "$calls" ]] || { echo "the second copy called the cipher library"; exit 1; }
[[ -f "$inst/DATA/a.lnk" ]] || { echo "the second copy deleted the work files"; exit 1; }
echo ok
