#!/bin/bash
# kavora /s of the staged installation against the register simulator: with
# a sales model enciphered into INI/ as the README says, the first load runs
# the status exchange and shows the sales window; with the shipped model the
# load says that the model has no sales reports. Boxes are answered by the
# UI script (none expected from the sales window).
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
. "$KV_SOURCE_DIR/tests/e2e/ecr_process.sh"
fail() { echo "FAIL [$CASE]: $*"; FAILS=$((FAILS + 1)); }
KAVORA_PID=""
stop_kavora() {
    if [ -n "$KAVORA_PID" ]; then
        kill -TERM "$KAVORA_PID" 2>/dev/null
        wait "$KAVORA_PID" 2>/dev/null
        KAVORA_PID=""
    fi
}
trap 'stop_kavora; stop_ecr' EXIT

# run_case <case> <model or "">: kavora /s until the sales window waits.
run_case() {
    CASE=$1
    local model=$2 R=$T/$1
    mkdir -p "$R/root" "$R/run" "$R/mem" "$R/ini"
    chmod 700 "$R/run"
    cp -a "$KV_INSTALL_DIR" "$R/root/KAVORA"
    P=$R/root/KAVORA
    rm -f "$P/Communicator/error.txt"
    if [ -n "$model" ]; then
        sed "s/^MACHINE_ID=[^\r]*/MACHINE_ID=$model/" "$KV_SOURCE_DIR/data/kavora.ini" > "$R/ini/kavora.ini"
        sed "s/^MachienName=[^\r]*/MachienName=$model/" "$KV_SOURCE_DIR/data/Mes_Text.ini" > "$R/ini/Mes_Text.ini"
        "$KV_TOOL_DIR/scramble_stage" --key-file "$P/scramble.key" --out "$P/INI" "$R/ini/kavora.ini" \
            "$R/ini/Mes_Text.ini" || fail "scramble_stage failed"
    fi
    cp "$KV_SOURCE_DIR/tests/fixtures/sales/rq-k716u/ecr/"* "$R/mem/"
    launch_ecr "$R" --memory "$R/mem" --tick-ms 20
    [ -n "$ECR_SLAVE" ] || fail "ecrsim did not start: $(cat "$R/ecr.err")"
    platform_ini "$(serial_ini)"
    : >"$R/kavora.script"
    (cd "$P" && KAVORA_PLATFORM_INI=$R/platform.ini KAVORA_IPC_NAMESPACE=ss-$1-$$ \
        KAVORA_UI_SCRIPT_KAVORA=$R/kavora.script QT_QPA_PLATFORM=offscreen exec ./kavora /s) \
        >"$R/kavora.out" 2>"$R/kavora.err" &
    KAVORA_PID=$!
    local ok=0
    for _ in $(seq 600); do
        if [ -f "$P/Communicator/error.txt" ]; then ok=1; break; fi
        sleep 0.1
    done
    [ $ok = 1 ] || fail "no result within 60 s"
    # The window shows after the exchange; give kavora time to get there.
    sleep 1
    kill -0 "$KAVORA_PID" 2>/dev/null || fail "kavora is not running"
    stop_kavora
    stop_ecr
}

# The boxes kavora was asked to show, one text a line.
boxes() { sed -n 's/^ui-script: unexpected box //p' "$T/$1/kavora.err"; }

run_case sales RQ-K716U
cmd=$(tr -d '\r' < "$P/TEMP/COMMAND1.CMD")
[ "$cmd" = "$(printf '1,1,1,1,C:\\KAVORA\\TEMP\\MELTRIN.LOG\n/99-00/;C:\\KAVORA\\TEMP\\status')" ] \
    || fail "COMMAND1.CMD is [$cmd]"
log=$(tr -d '\r' < "$P/TEMP/MELTRIN.LOG" | sed -E '2,$ s/^[^,]*,[^,]*,//')
[ "$log" = "$(printf '00001\n00,000001,/99-00/')" ] || fail "MELTRIN.LOG is [$log]"
ls "$P/TEMP" | grep -qx 'status.DAT' || fail "no status.DAT"
# The start-up names the programming items' pages, which a sales model
# does not know; the sales window itself says nothing.
other=$(boxes sales | grep -v '^GetFilePageName --')
[ -z "$other" ] || fail "boxes: $other"

run_case shipped ""
[ "$(boxes shipped)" = "GetSalesFileNum--is NG" ] || fail "boxes: [$(boxes shipped)]"

[ $FAILS = 0 ] && echo ok
exit $((FAILS > 0))
