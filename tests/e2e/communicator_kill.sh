#!/bin/bash
# communicator /p killed in the middle of a receive: the engine and the timer
# program it started end with it, the PC files stay as they were, and a /p
# started right after runs to its normal end.
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
. "$(dirname "$0")/ecr_process.sh"
CASE=kill
fail() { echo "FAIL [$CASE]: $*"; FAILS=$((FAILS + 1)); }

R=$T/kill
P=$R/root/Comm
W=$R/root/W
mkdir -p "$W" "$R/run" "$R/mem" "$R/ecr1" "$R/ecr2"
chmod 700 "$R/run"
cp -a "$KV_INSTALL_DIR/Communicator" "$P"
rm -f "$P/error.txt"
for f in 01.dat 01.fds 11.dat 11.fds 11.002 D0.dat D0.fds; do
    cp "$KV_SOURCE_DIR/tests/fixtures/ecr/$f" "$R/mem/"
done
export KAVORA_IPC_NAMESPACE=ck-$$

# ecr <folder> [options...]: the register on a fresh pty as COM1.
ecr() {
    local dir=$1
    shift
    launch_ecr "$dir" --memory "$R/mem" --trace "$dir/trace" --tick-ms 20 "$@"
    [ -n "$ECR_SLAVE" ] || { fail "ecrsim did not start: $(cat "$dir/ecr.err")"; exit 1; }
    platform_ini "$(serial_ini)"
    export KAVORA_PLATFORM_INI=$R/platform.ini
}

# The engine and timer programs of this installation that still run.
left() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        { [ "$exe" -ef "$P/MeltrnRs" ] || [ "$exe" -ef "$P/MeltrnTm" ]; } && echo "${exe%/exe}"
    done
}

# Names and contents of the PC files.
pc_files() { (cd "$W" && ls -A && md5sum -- *); }

printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/21-00/01///B000/;C:\\W\\deptdata\r\n' >"$W/D.CMD"
printf 'kept\r\n' >"$W/deptdata.DAT"
before=$(pc_files)

# The register holds its second frame back for 4 s, so the run is surely
# under way when the program is killed.
printf '@1 send 1 delay 4000\n' >"$R/script"
ecr "$R/ecr1" --script "$R/script"
"$P/communicator" /p 'C:\W\D.CMD' 2>"$R/stderr1" &
CPID=$!
# Killed once the register has the command (a minute at most, against a hang).
for _ in $(seq 600); do
    grep -q 'E>R 02 30 2F 32 31 2D 30 30' "$R/ecr1/trace" 2>/dev/null && break
    sleep 0.1
done
grep -q 'E>R 02 30 2F 32 31 2D 30 30' "$R/ecr1/trace" || fail "the command never reached the register"
[ -n "$(left)" ] || fail "no engine ran"
kill -KILL "$CPID"
wait "$CPID" 2>/dev/null

# Within 2 s nothing of the run is left (looked at every 50 ms).
for _ in $(seq 40); do
    [ -z "$(left)" ] && break
    sleep 0.05
done
[ -z "$(left)" ] || fail "still running 2 s after the kill: $(left)"

# An engine left running would take the held-back frame and place the file
# once the register goes on: give it that chance before looking.
sleep 5
stop_ecr
[ "$(pc_files)" = "$before" ] || fail "PC files changed: $(pc_files)"

# A second run at once, on a fresh register, ends normally.
ecr "$R/ecr2"
timeout -s KILL 120 "$P/communicator" /p 'C:\W\D.CMD' 2>"$R/stderr2"
rc=$?
stop_ecr
[ $rc -eq 0 ] || fail "second run: exit $rc"
got=$(od -An -tx1 "$P/error.txt" 2>/dev/null | tr -s ' \n' ' ')
want=$(printf '151\r\n' | od -An -tx1 | tr -s ' \n' ' ')
[ "$got" = "$want" ] || fail "second run: error.txt '$got', want '$want' (151); stderr: $(cat "$R/stderr2")"
[ "$(tr -d '\r' <"$W/deptdata.DAT")" != kept ] || fail "second run: deptdata.DAT not received"
[ -z "$(left)" ] || fail "second run left $(left)"

[ "$FAILS" -eq 0 ] && echo "all cases passed"
exit $((FAILS > 0))
