#!/bin/bash
# communicator end to end with a stand-in engine: empty tail, switches
# without a usable file, result numbers as error.txt holds them, a second
# instance. Each case has its own copy of the program folder, its own drive
# map (C: = the case folder) and IPC namespace.
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
fail() { echo "FAIL [$CASE]: $*"; FAILS=$((FAILS + 1)); }

setup() {
    CASE=$1
    R=$T/$1
    mkdir -p "$R/root/W" "$R/run"
    chmod 700 "$R/run"
    cp -a "$KV_INSTALL_DIR/Communicator" "$R/root/Comm"
    cp "$KV_TOOL_DIR/fake_engine" "$R/root/Comm/MeltrnRs"
    printf '[Drives]\r\nC=%s\r\n[Runtime]\r\nFolder=%s\r\n[Windows]\r\nFolder=%s\r\n' \
        "$R/root" "$R/run" "$R/root" >"$R/platform.ini"
    export KAVORA_PLATFORM_INI=$R/platform.ini KAVORA_IPC_NAMESPACE=ce-$1-$$
    P=$R/root/Comm
    printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n' >"$R/root/W/F1.CMD"
}

# run <seconds> <tail...>: runs the program, fails the case on a hang or a non-zero exit.
run() {
    local limit=$1
    shift
    timeout -s KILL "$limit" "$P/communicator" "$@" 2>"$R/stderr"
    local rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (args: $*)"
}

expect_error_txt() {
    local want=$1
    if [ ! -f "$P/error.txt" ]; then fail "no error.txt (want $want)"; return; fi
    local got
    got=$(od -An -c "$P/error.txt" | tr -s ' ')
    local exp
    exp=$(printf '%s\r\n' "$want" | od -An -c | tr -s ' ')
    [ "$got" = "$exp" ] || fail "error.txt '$got', want '$exp'"
}

ini_value() { grep -a "^$1=" "$P/MELTRIN.INI" | head -1 | cut -d= -f2- | tr -d '\r'; }

# 1. Empty tail: ends at once, touches nothing, starts nothing.
setup empty
cp "$P/MELTRIN.INI" "$R/ini.before"
start=$(date +%s%N)
run 60
# The bound is only against a hang: a busy machine starts programs slowly.
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 30000 ] || fail "took ${elapsed} ms"
[ ! -e "$P/error.txt" ] || fail "error.txt written"
cmp -s "$P/MELTRIN.INI" "$R/ini.before" || fail "MELTRIN.INI changed"

# 8. A missing command file, and "/p" alone: 8, tables loaded.
setup nofile
FAKE_ENGINE_MODE=answer=0,0,0 run 120 /p 'C:\W\NOFILE.CMD'
expect_error_txt 8
[ "$(ini_value Done)" = 5 ] || fail "Done=$(ini_value Done)"
[ "$(ini_value TextConv)" = 1 ] || fail "TextConv=$(ini_value TextConv)"
rm -f "$P/error.txt"
FAKE_ENGINE_MODE=answer=0,0,0 run 120 /p
expect_error_txt 8

# 9. Results as reported; an engine that never shows up is a failure.
for pair in 0:151 38:38 100:100 101:108 255:108 -5:-5; do
    setup "result${pair%%:*}"
    FAKE_ENGINE_MODE=answer=0,${pair%%:*},0 run 120 /f 'C:\W\F1.CMD'
    expect_error_txt "${pair##*:}"
    [ "$(ini_value TextConv)" = 0 ] || fail "TextConv=$(ini_value TextConv)"
    [ "$(grep -c 'communicator: message' "$R/stderr")" = 1 ] || fail "stderr: $(cat "$R/stderr")"
done
setup never
KAVORA_LINK_WAIT_MS=1000 FAKE_ENGINE_MODE=never run 60 /p 'C:\W\F1.CMD'
expect_error_txt 108

# 10. SIGTERM while the run is under way is a cancel: the engine is asked to
# break, 113 is the one report, and the program ends only after the engine.
setup cancel
# Started directly: timeout(1) would pass the signal to the engine as well.
FAKE_ENGINE_MODE=answer=0,0,60000 FAKE_ENGINE_LOG=$R/engine.log \
    "$P/communicator" /p 'C:\W\F1.CMD' 2>"$R/stderr" &
COMM=$!
for _ in $(seq 1 300); do
    grep -q '^run ' "$R/engine.log" 2>/dev/null && break
    sleep 0.1
done
grep -q '^run path=C:\\W\\F1.CMD ' "$R/engine.log" 2>/dev/null || fail "engine log: $(cat "$R/engine.log" 2>&1)"
sleep 0.3
kill -TERM "$COMM"
for _ in $(seq 1 600); do
    kill -0 "$COMM" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$COMM" 2>/dev/null && fail "still running a minute after SIGTERM"
wait "$COMM"
rc=$?
ended=$(date +%s%N)
[ $rc -eq 0 ] || fail "exit $rc"
expect_error_txt 113
grep -q '^end code=36 break=0x1000$' "$R/engine.log" || fail "engine log: $(cat "$R/engine.log")"
engine_ns=$(awk -F'ns=' '/^exit / {print $2}' "$R/engine.log")
if [ -z "$engine_ns" ]; then
    fail "engine did not end by itself"
elif [ "$engine_ns" -gt "$ended" ]; then
    fail "engine ended after the program"
fi
[ "$(grep -c 'communicator: message' "$R/stderr")" = 1 ] || fail "stderr: $(cat "$R/stderr")"

# 12. A forward-slash path keeps its "/f" and "/p" characters.
setup slashes
mkdir -p "$R/root/W/fdata"
cp "$R/root/W/F1.CMD" "$R/root/W/fdata/pcmd.cmd"
FAKE_ENGINE_MODE=answer=0,0,0 run 120 /p 'C:/W/fdata/pcmd.cmd'
expect_error_txt 151

# 13. The engine looks for NAME.CMD: a run that finds no file names the file
# it looked for (error.txt holds the number only).
setup noext
cp "$R/root/W/F1.CMD" "$R/root/W/plu"
FAKE_ENGINE_MODE=answer=0,2,0 run 120 /p 'C:\W\plu'
expect_error_txt 2
grep -qF 'communicator: message 2 (C:\W\plu.CMD)' "$R/stderr" || fail "stderr: $(cat "$R/stderr")"

# 14. A command file not in its form, empty or without a number first: 1.
for kind in empty text; do
    setup "badcmd-$kind"
    if [ $kind = empty ]; then : >"$R/root/W/BAD.CMD"; else printf 'ABC,1,1,1,C:\\W\\M.LOG\r\n' >"$R/root/W/BAD.CMD"; fi
    FAKE_ENGINE_MODE=answer=0,0,0 run 120 /p 'C:\W\BAD.CMD'
    expect_error_txt 1
done

# 11. A second instance ends at once. A "/p" or "/f" run still reports that
# it did not run (an older error.txt must not read as its result); a plain
# run and the editor say nothing.
setup second
FAKE_ENGINE_MODE=answer=0,0,0 "$P/communicator" " " 2>"$R/editor.err" &
EDITOR=$!
for _ in $(seq 1 100); do
    [ "$(ini_value Done)" = 5 ] && break
    sleep 0.1
done
cp "$P/MELTRIN.INI" "$R/ini.before"
printf '151\r\n' >"$P/error.txt"
start=$(date +%s%N)
run 120 /p 'C:\W\F1.CMD'
# It ends by itself rather than running the file; the bound is only against a hang.
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 60000 ] || fail "second instance took ${elapsed} ms"
expect_error_txt 115
grep -qx 'communicator: message 115' "$R/stderr" || fail "stderr: $(cat "$R/stderr")"
rm -f "$P/error.txt"
run 120 /f 'C:\W\F1.CMD'
expect_error_txt 115
rm -f "$P/error.txt"
run 120 'C:\W\F1.CMD'
run 120 " "
[ ! -e "$P/error.txt" ] || fail "error.txt written without /p or /f"
cmp -s "$P/MELTRIN.INI" "$R/ini.before" || fail "MELTRIN.INI changed"
kill -TERM "$EDITOR"
wait "$EDITOR" || fail "editor exit $?"

[ "$FAILS" -eq 0 ] && echo "all cases passed"
exit $((FAILS > 0))
