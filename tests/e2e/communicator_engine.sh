#!/bin/bash
# communicator end to end with the real engine and timer program: file runs
# with their switches, a status exchange with the register simulator on a
# pty, a port that cannot be opened or is out of range, a missing conversion
# table. Each case has its own copy of the program folder, its own drive map
# (C: = the case folder), IPC namespace and pty.
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
. "$(dirname "$0")/ecr_process.sh"
fail() { echo "FAIL [$CASE]: $*"; FAILS=$((FAILS + 1)); }

# The transfers on a line need the engine's executor.
HAVE_EXECUTOR=1
[ -d "$KV_SOURCE_DIR/engine/exchange" ] || HAVE_EXECUTOR=0

setup() {
    stop_ecr
    CASE=$1
    R=$T/$1
    mkdir -p "$R/root/W" "$R/run"
    chmod 700 "$R/run"
    cp -a "$KV_INSTALL_DIR/Communicator" "$R/root/Comm"
    rm -f "$R/root/Comm/error.txt"
    platform_ini
    export KAVORA_PLATFORM_INI=$R/platform.ini KAVORA_IPC_NAMESPACE=cg-$1-$$
    P=$R/root/Comm
    printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n' >"$R/root/W/F1.CMD"
    printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/99-00/;C:\\W\\status\r\n' >"$R/root/W/S1.CMD"
}

# start_ecr: the register simulator on a pty as COM1, DSR, CTS and DCD on.
start_ecr() {
    local mem=$R/mem
    mkdir -p "$mem"
    for f in 01.dat 01.fds 11.dat 11.fds 11.002 D0.dat D0.fds; do
        cp "$KV_SOURCE_DIR/tests/fixtures/ecr/$f" "$mem/"
    done
    launch_ecr "$R" --memory "$mem" --trace "$R/trace" --tick-ms 20
    [ -n "$ECR_SLAVE" ] || fail "ecrsim did not start: $(cat "$R/ecr.err")"
    platform_ini "$(serial_ini)"
}

# run <tail...>: runs the program; a hang or a non-zero exit fails the case.
run() {
    timeout -s KILL 120 "$P/communicator" "$@" 2>"$R/stderr"
    local rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (args: $*)"
}

expect_error_txt() {
    local want=$1
    if [ ! -f "$P/error.txt" ]; then fail "no error.txt (want $want)"; return; fi
    local got exp
    got=$(od -An -tx1 "$P/error.txt" | tr -s ' \n' ' ')
    exp=$(printf '%s\r\n' "$want" | od -An -tx1 | tr -s ' \n' ' ')
    [ "$got" = "$exp" ] || fail "error.txt '$got', want '$exp'"
}

ini_value() { grep -a "^$1=" "$P/MELTRIN.INI" | head -1 | cut -d= -f2- | tr -d '\r'; }

# expect_log <result> <command>: the log holds exactly one entry, LF only.
expect_log() {
    local log=$R/root/W/MELTRIN.LOG
    if [ ! -f "$log" ]; then fail "no MELTRIN.LOG"; return; fi
    local got
    got=$(od -An -c "$log" | tr -d ' \n')
    local line
    line=$(sed -n 2p "$log")
    printf '%s\n' "$line" | grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2},[0-9]{2}:[0-9]{2},$1,000001,$2\$" ||
        fail "log entry '$line'"
    [ "$(head -1 "$log")" = 00001 ] || fail "log count '$(head -1 "$log")'"
    [ "$(wc -l <"$log")" = 2 ] || fail "log has $(wc -l <"$log") lines"
    case "$got" in *'\r'*) fail "CR in the log" ;; esac
    [ "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n' ] || fail "log does not end with LF"
}

# Everything started for the run has ended, and nothing of it is left behind.
expect_clean() {
    # Compared by the shell itself: a command per process costs seconds on a
    # busy machine, enough to run the test into its bound.
    local exe
    for exe in /proc/[0-9]*/exe; do
        [ "$exe" -ef "$P/MeltrnRs" ] && fail "still running: $P/MeltrnRs ($exe)"
        [ "$exe" -ef "$P/MeltrnTm" ] && fail "still running: $P/MeltrnTm ($exe)"
    done
    [ -z "$(find "$R/run" -name cmd.tmp)" ] || fail "temporary command file left"
    local left
    left=$(find "$P" -maxdepth 1 \( -name '#*' -o -name '$*' \))
    [ -z "$left" ] || fail "work files left: $left"
}

# 2. A file run with each switch form: the engine takes the line down, logs
# the command and the program reports success.
for form in p f pf; do
    setup "run-$form"
    case $form in
    p) run /p 'C:\W\F1.CMD' ;;
    f) run /f 'C:\W\F1.CMD' ;;
    pf) run /p 'C:\W\F1.CMD' /f ;;
    esac
    expect_error_txt 151
    [ "$(ini_value Done)" = 5 ] || fail "Done=$(ini_value Done)"
    want_conv=1
    [ "$form" = f ] && want_conv=0
    [ "$(ini_value TextConv)" = "$want_conv" ] || fail "TextConv=$(ini_value TextConv)"
    expect_log 00 /FF-00/
    expect_clean
done

# 5. A conversion table missing: the table load fails, nothing runs.
setup notable
rm "$P/charcnv2.dat"
run /p 'C:\W\F1.CMD'
expect_error_txt 60
[ "$(ini_value Done)" = 4 ] || fail "Done=$(ini_value Done)"
[ ! -e "$R/root/W/MELTRIN.LOG" ] || fail "MELTRIN.LOG written"
expect_clean

# 6. No MELTRIN.INI: 101, a fresh file holding only the progress mark, and
# the engine is never started (a stand-in marks any start).
setup noini
rm "$P/MELTRIN.INI"
mv "$P/MeltrnRs" "$P/MeltrnRs.real"
printf '#!/bin/sh\ntouch "%s"\nexec "%s" "$@"\n' "$R/engine-started" "$P/MeltrnRs.real" >"$P/MeltrnRs"
chmod +x "$P/MeltrnRs"
run /p 'C:\W\F1.CMD'
expect_error_txt 101
[ "$(od -An -c "$P/MELTRIN.INI" | tr -d ' \n')" = '[MeltrinEtc]\r\nDone=0\r\n' ] ||
    fail "MELTRIN.INI: $(od -An -c "$P/MELTRIN.INI")"
[ ! -e "$R/engine-started" ] || fail "the engine was started"

# 7. No engine program: the link cannot start it.
setup noengine
rm "$P/MeltrnRs"
run /p 'C:\W\F1.CMD'
expect_error_txt 108
[ "$(ini_value Done)" = 11 ] || fail "Done=$(ini_value Done)"
expect_clean

if [ "$HAVE_EXECUTOR" = 1 ]; then
    # 3. A status exchange with the register on COM1.
    setup status
    start_ecr
    run /p 'C:\W\S1.CMD'
    stop_ecr
    expect_error_txt 151
    expect_log 00 /99-00/
    [ -f "$R/root/W/status.DAT" ] || fail "no status.DAT"
    grep -q 'E>R 04 04 04 30 30 30 30 30 31 05 ' "$R/trace" || fail "no call in the trace: $(cat "$R/trace")"
    grep -q 'E>R 02 30 2F 39 39 2D 30 30 2F 37 33 0D ' "$R/trace" || fail "no command frame in the trace"
    expect_clean
    crlf_status=$R/root/W/status.DAT

    # 3b. The same file with bare CR line ends: the same exchange, the same bytes.
    setup status-cr
    printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r/99-00/;C:\\W\\status\r' >"$R/root/W/S1.CMD"
    start_ecr
    run /p 'C:\W\S1.CMD'
    stop_ecr
    expect_error_txt 151
    expect_log 00 /99-00/
    cmp -s "$R/root/W/status.DAT" "$crlf_status" || fail "status.DAT differs from the CR LF run"
    expect_clean

    # 3c. No runtime folder configured and none from the session: the one in the
    # temporary folder is not ours (another user's where the machine allows,
    # a wrong mode, a link). The run meets in the folder under the home folder.
    for kind in owner mode link; do
        setup "fallback-$kind"
        start_ecr
        printf '[Drives]\r\nC=%s\r\n[Windows]\r\nFolder=%s\r\n%s' "$R/root" "$R/root" "$(serial_ini)" \
            >"$R/platform.ini"
        mkdir -p "$R/tmp" "$R/home" "$R/elsewhere"
        chmod 777 "$R/tmp"
        shared=$R/tmp/kavora-$(id -u)
        case $kind in
        owner)
            mkdir -m 700 "$shared"
            if ! chown 4242 "$shared" 2>/dev/null; then
                echo "SKIP: fallback-owner (no other owner can be given here)"
                stop_ecr
                continue
            fi
            ;;
        mode) mkdir -m 755 "$shared" ;;
        link) ln -s "$R/elsewhere" "$shared" ;;
        esac
        # An empty XDG_RUNTIME_DIR counts as none.
        XDG_RUNTIME_DIR='' TMPDIR=$R/tmp HOME=$R/home run /p 'C:\W\S1.CMD'
        stop_ecr
        expect_error_txt 151
        expect_log 00 /99-00/
        own=$R/home/.cache/kavora/runtime
        [ -d "$own/ipc" ] || fail "the run did not meet in $own: $(ls -la "$own" 2>&1)"
        [ "$(stat -c %a "$own")" = 700 ] || fail "mode of $own: $(stat -c %a "$own")"
        # Said once for the run, not by every process of it.
        [ "$(grep -c "is not a private folder of this user; the runtime folder is $own" "$R/stderr")" = 1 ] ||
            fail "stderr: $(cat "$R/stderr")"
        [ -z "$(ls -A "$R/elsewhere")" ] || fail "the link's target was used: $(ls -A "$R/elsewhere")"
        [ ! -e "$shared/ipc" ] || fail "the other folder was used"
        [ -z "$(find "$own" -name cmd.tmp)" ] || fail "temporary command file left"
        expect_clean
    done

    # 4. COM1 names a device that does not exist: 71; a port number out of range: 70.
    setup noport
    platform_ini "$(printf '[Serial]\r\nCOM1=%s\r\n' "$R/no-such-device")"
    run /p 'C:\W\S1.CMD'
    expect_error_txt 71
    expect_log 71 /99-00/
    expect_clean
    setup port9
    printf '000001,9,1,1,C:\\W\\MELTRIN.LOG\r\n/99-00/;C:\\W\\status\r\n' >"$R/root/W/S1.CMD"
    run /p 'C:\W\S1.CMD'
    expect_error_txt 70
    expect_clean

    # 14. File names of every length: the work names of a long one outgrow a
    # short string's own buffer. A status, a send and a receive of the
    # department file, each ending with 151 and the files named as given.
    for len in 1 14 15 16 64 200; do
        setup "name$len"
        start_ecr
        stem() { printf '%s' "$1"; [ "$len" -gt 1 ] && printf 'a%.0s' $(seq 2 "$len"); }
        st=$(stem s) sd=$(stem d) rc=$(stem r)
        cp "$KV_SOURCE_DIR/tests/fixtures/ecr/pc/deptdata.DAT" "$R/root/W/$sd.DAT"
        cp "$KV_SOURCE_DIR/tests/fixtures/ecr/pc/deptdata.FDS" "$R/root/W/$sd.FDS"
        printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/99-00/;C:\\W\\%s\r\n/10-00/;C:\\W\\%s\r\n/21-00/01///B000/;C:\\W\\%s\r\n' \
            "$st" "$sd" "$rc" >"$R/root/W/N.CMD"
        run /p 'C:\W\N.CMD'
        stop_ecr
        expect_error_txt 151
        [ -s "$R/root/W/$st.DAT" ] || fail "no status file $st.DAT"
        [ -s "$R/root/W/$rc.FDS" ] || fail "no descriptor $rc.FDS"
        grep -q 465245534820464F4F442020 "$R/root/W/$rc.DAT" 2>/dev/null || fail "$rc.DAT lacks the sent record"
        expect_clean
    done

    # 15. The journal on a register that never raises DSR: the engine waits
    # between its set-ups, and a cancel (SIGTERM) is 113 and ends it.
    setup journal-cancel
    mem=$R/mem
    mkdir -p "$mem"
    printf 'start dsr 0\n' >"$R/script"
    launch_ecr "$R" --memory "$mem" --trace "$R/trace" --tick-ms 20 --script "$R/script"
    platform_ini "$(serial_ini)"
    printf '000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/F0-00/;C:\\W\\jour\r\n' >"$R/root/W/J.CMD"
    "$P/communicator" /f 'C:\W\J.CMD' 2>"$R/stderr" &
    COMM=$!
    for _ in $(seq 1 600); do
        grep -q 'DTR=1' "$R/trace" 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'DTR=1' "$R/trace" 2>/dev/null || fail "the journal never raised DTR: $(cat "$R/trace" 2>&1)"
    kill -TERM "$COMM"
    for _ in $(seq 1 600); do
        kill -0 "$COMM" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$COMM" 2>/dev/null && fail "still running a minute after the cancel"
    wait "$COMM"
    stop_ecr
    expect_error_txt 113
    expect_clean
else
    echo "SKIP: engine executor not built (status exchange, port failures)"
fi

[ "$FAILS" -eq 0 ] && echo "all cases passed"
exit $((FAILS > 0))
