#!/bin/bash
# Register faults, line faults and cancels -> the run's result; every run
# ends with the line down (DTR off) and no work files.
. "$(dirname "$0")/engine_lib.sh"

# Part <k>/<n> of the cases (all without an argument), so that the parts can
# run side by side.
PART=${1:-1/1}
PART_K=${PART%/*} PART_N=${PART#*/} CASE_NO=0
mine() { CASE_NO=$((CASE_NO + 1)); [ $(((CASE_NO - 1) % PART_N + 1)) -eq "$PART_K" ]; }

ST='/99-00/;<W>\status'
DEPT='/21-00/01///B000/;<W>\deptdata'

# fault <name> <expected> <script rules ('|' between)> <mode> <harness options> <command lines...>
# Returns 1 when the case belongs to another part (its checks then skip too).
fault() {
    local name=$1 want=$2 rules=$3 mode=$4 opts=$5
    shift 5
    mine || return 1
    fresh "$name"
    local args=()
    if [ -n "$rules" ]; then
        IFS='|' read -r -a r <<<"$rules"
        script "${r[@]}"
        args=(--script "$SCRIPT")
    fi
    start_ecr "${args[@]}" $ECR_OPTS
    cmdfile f.cmd "1,1,1,$mode,<W>\\MELTRIN.LOG" "$@"
    # shellcheck disable=SC2086
    run $opts
    check_eq "$name: result" "$want" "$RESULT"
    grep -q 'DTR=0' "$LINES" || fail "$name: DTR left up"
    no_work_files "$name"
    stop_ecr
    return 0
}

ECR_OPTS=""
fault call-ignore 38 "call ignore" 1 "" "$ST" && {
check_eq "call-ignore: three calls then EOT" "CALL 000001
CALL 000001
CALL 000001
EOT" "$(summary | grep '^E>R' | cut -c5-)"
log=$(sed -E 's/^[0-9-]{10},[0-9:]{5},/T,/' "$W/MELTRIN.LOG")
check_eq "call-ignore: log" "00001
T,38,000001,/99-00/" "$log"
}
fault call-terminal 38 "call terminal 000002" 1 "" "$ST"
fault cmd-nak 38 "cmd nak 3" 1 "" "$ST"
fault cmd-eot 37 "cmd eot" 1 "" "$ST"
fault handover-ignore 38 "handover ignore" 1 "" "$ST"
fault handover-eot 37 "handover eot" 1 "" "$ST"
fault status-model 23 "status model RQ-K515" 1 "" "$ST"
fault send0-eot 21 "send 0 eot" 1 "" "$DEPT"
fault send1-eot 21 "send 1 eot" 1 "" "$DEPT"
fault header-short 22 "header short" 1 "" "$DEPT"
fault header-nohdr1 23 "header nohdr1" 1 "" "$DEPT"
fault send1-badsum 0 "send 1 badsum" 1 "" "$DEPT" && {
    check_eq "badsum: one NAK" 1 "$(units | grep -c '^E>R 15 ')"
    check_eq "badsum: records once" 2 "$(tr -d '\r' < "$W/deptdata.DAT" | wc -l)"
}
fault send1-repeat 0 "send 1 repeat" 1 "" "$DEPT" &&
    check_eq "repeat: records once" 2 "$(tr -d '\r' < "$W/deptdata.DAT" | wc -l)"
fault send1-drop 39 "send 1 drop" 1 "" "$DEPT" &&
    { [ "$ELAPSED" -ge $((2000 + 70 * 20)) ] || fail "drop: gave up after $ELAPSED ms"; }
fault dsr-off 35 "start dsr 0" 1 "" "$ST" &&
    { [ "$ELAPSED" -ge $((1000 + 300 * 20 - 100)) ] || fail "dsr-off: gave up after $ELAPSED ms"; }
fault hangup 40 "@2 send 1 hangup" 1 "--line-watch 20" "$ST" "$DEPT"
fault dcd-half 33 "start dcd 1" 0 "" "$ST"
fault cts-off 34 "start cts 0" 1 "" "$ST"
# A cancel in the closing wait of the first line ends the run before the next call.
fault break-in-eot 36 "" 1 "--break-at 2800" "/30-00/" "$ST" &&
    check_eq "break: one call only" 1 "$(summary | grep -c 'CALL')"
# Another party's line state ends the wait it lands in (the register holds
# back its data frame from about 2.05 s to 5 s).
fault line-state-2 31 "send 1 delay 3000" 1 "--line-state-at 2500=0x0234" "$DEPT"
fault line-state-3 32 "send 1 delay 3000" 1 "--line-state-at 2500=0x0345" "$DEPT"

# DSR goes between two frames the engine sends and stays away (nobody watches
# the line): the engine's next write waits for it as long as the line set-up
# would, then the run ends as a lost line; no PC file and nothing in the
# register changes.
if mine; then
    fresh dsr-drop
    cp "$FIX/pc/deptdata."* "$W/"
    script "frame 1 dsr 0"
    start_ecr --script "$SCRIPT"
    pc_files() { (cd "$W" && ls -A | grep -vx MELTRIN.LOG && md5sum -- $(ls -A | grep -vx MELTRIN.LOG)); }
    pc_before=$(pc_files)
    mem_files() { (cd "$M" && md5sum -- $(ls | grep -vx lines)); }
    mem_before=$(mem_files)
    cmdfile d.cmd "1,1,1,1,<W>\\MELTRIN.LOG" '/10-00/;<W>\deptdata'
    run
    check_eq "dsr-drop: result" 40 "$RESULT"
    [ "${ELAPSED:-0}" -ge $((300 * 20 - 100)) ] || fail "dsr-drop: gave up after $ELAPSED ms"
    check_eq "dsr-drop: PC files" "$pc_before" "$(pc_files)"
    grep -q 'DSR=0' "$CASE/trace" || fail "dsr-drop: DSR never dropped"
    grep -q 'DTR=0' "$LINES" || fail "dsr-drop: DTR left up"
    stop_ecr
    check_eq "dsr-drop: register memory" "$mem_before" "$(mem_files)"
    no_work_files dsr-drop
fi

# The register vanishes while the engine sends (a logo: 50 rows, 100 ms apart).
if mine; then
    fresh killed
    cp "$FIX/logo/logo100x50.bmp" "$W/logo.BMP"
    start_ecr
    cmdfile k.cmd "1,1,1,1,<W>\\MELTRIN.LOG" '/60-00/;<W>\logo'
    run & RUNPID=$!
    # Killed once the rows are going out (a minute at most, against a hang).
    for _ in $(seq 600); do
        [ "$(grep -c ' E>R 02 ' "$CASE/trace" 2>/dev/null)" -ge 6 ] && break
        sleep 0.1
    done
    kill -KILL "$ECR_PID"; wait "$ECR_PID" 2>/dev/null; ECR_PID=""
    wait $RUNPID
    RESULT=$(awk '/^result/ {print $2}' "$CASE/run.out")
    check_eq "killed: result" 50 "$RESULT"
    no_work_files killed
fi

finish
