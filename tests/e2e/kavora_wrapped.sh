#!/bin/bash
# kavora with Meltsys.ini [MELTRIN] exename naming a shell script that runs
# the communication program as its own child (no exec): the start's status
# exchange still ends in 151. Then kavora killed with SIGKILL while the
# register holds a frame back: the communication program and the engine
# end with it within a second, and the PC files stay as they were.
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
. "$(dirname "$0")/ecr_process.sh"
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

R=$T
I=$R/root/KAV
C=$I/Communicator
mkdir -p "$R/root" "$R/run" "$R/mem" "$R/ecr1" "$R/ecr2"
chmod 700 "$R/run"
cp -a "$KV_INSTALL_DIR" "$I"
cp "$KV_SOURCE_DIR"/tools/ecrsim/memory/* "$R/mem/"
rm -f "$C/error.txt"
cat >"$C/wrapped.sh" <<'WRAP'
#!/bin/sh
# Runs the communication program as a child and says how it ended.
"$(dirname "$0")/communicator" "$@"
echo "$?" > "$(dirname "$0")/wrapped.exit"
WRAP
chmod 755 "$C/wrapped.sh"
"$KV_TOOL_DIR/platcli" ini-set "$I/Meltsys.ini" MELTRIN exename wrapped.sh >/dev/null || fail "Meltsys.ini not set"
: >"$R/ui.script"   # any box is answered Cancel and named on stderr
export KAVORA_IPC_NAMESPACE=kw-$$ QT_QPA_PLATFORM=offscreen KAVORA_UI_SCRIPT_KAVORA=$R/ui.script

# ecr <folder> [options...]: the register on a fresh pty as COM1.
ecr() {
    local dir=$1
    shift
    launch_ecr "$dir" --memory "$R/mem" --trace "$dir/trace" "$@"
    [ -n "$ECR_SLAVE" ] || { fail "ecrsim did not start: $(cat "$dir/ecr.err")"; exit 1; }
    platform_ini "$(serial_ini)"
    export KAVORA_PLATFORM_INI=$R/platform.ini
}

# The programs of the communication folder that still run.
left() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        { [ "$exe" -ef "$C/communicator" ] || [ "$exe" -ef "$C/MeltrnRs" ] || [ "$exe" -ef "$C/MeltrnTm" ]; } &&
            echo "${exe%/exe}"
    done
}
pc_files() { (cd "$I/DATA" && ls -A && md5sum -- * 2>/dev/null); }

# 1. Through the wrapper: the status exchange of the first window.
ecr "$R/ecr1"
(cd "$I" && exec ./kavora) 2>"$R/kavora1.err" &
KPID=$!
for _ in $(seq 600); do [ -f "$C/wrapped.exit" ] && break; sleep 0.1; done
[ "$(tr -d '\r' <"$C/error.txt" 2>/dev/null)" = 151 ] || fail "through the wrapper: error.txt [$(cat "$C/error.txt" 2>/dev/null)]; $(cat "$R/kavora1.err")"
[ "$(cat "$C/wrapped.exit" 2>/dev/null)" = 0 ] || fail "the wrapper's child ended with [$(cat "$C/wrapped.exit" 2>/dev/null)]"
kill -0 "$KPID" 2>/dev/null || fail "kavora ended after the exchange"
kill -TERM "$KPID" 2>/dev/null
wait "$KPID" 2>/dev/null
stop_ecr

# 2. kavora killed while the register holds its answer back.
rm -f "$C/error.txt" "$C/wrapped.exit"
before=$(pc_files)
printf '@1 send 1 delay 30000\n' >"$R/script"
ecr "$R/ecr2" --script "$R/script"
(cd "$I" && exec ./kavora) 2>"$R/kavora2.err" &
KPID=$!
for _ in $(seq 600); do
    grep -q '2F 39 39 2D 30 30' "$R/ecr2/trace" 2>/dev/null && [ -n "$(left)" ] && break
    sleep 0.1
done
grep -q '2F 39 39 2D 30 30' "$R/ecr2/trace" || fail "the status command never reached the register"
[ -n "$(left)" ] || fail "no communication program ran"
kill -KILL "$KPID"
wait "$KPID" 2>/dev/null
for _ in $(seq 20); do
    [ -z "$(left)" ] && break
    sleep 0.05
done
[ -z "$(left)" ] || fail "1 s after the kill still running: $(left)"
for _ in $(seq 100); do [ -f "$C/wrapped.exit" ] && break; sleep 0.05; done
[ "$(cat "$C/wrapped.exit" 2>/dev/null)" = 137 ] || fail "the wrapper's child ended with [$(cat "$C/wrapped.exit" 2>/dev/null)]"
stop_ecr
[ "$(pc_files)" = "$before" ] || fail "PC files changed"

[ "$FAILS" -eq 0 ] && echo "all cases passed"
exit $((FAILS > 0))
