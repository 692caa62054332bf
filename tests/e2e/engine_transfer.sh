#!/bin/bash
# The engine against ecrsim on a pty: status, receive, send with a delete
# list, generations within one line, the log and the work folder.
. "$(dirname "$0")/engine_lib.sh"

# No case here waits for the register to time out: its waits (40 ticks for
# an answer) are made far longer than any delay a busy machine causes, so it
# never repeats an ENQ or a frame that was answered late.
patient_ecr() { start_ecr --tick-ms 100 "$@"; }

# --- status: the whole exchange byte for byte --------------------------------
fresh status
touch "$S/#keep.txt"
patient_ecr
cmdfile st.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status"
run
check_eq "status result" 0 "$RESULT"
expected='E>R 04 04 04 30 30 30 30 30 31 05 ; CALL 000001
R>E 06 ; ACK
E>R 02 30 2F 39 39 2D 30 30 2F 37 33 0D ; F0 /99-00/ sum 73 ok
R>E 06 ; ACK
E>R 04 ; EOT
R>E 05 ; ENQ
E>R 06 ; ACK
R>E 02 30 30 30 30 30 30 31 30 31 35 32 35 31 32 44 34 42 33 35 33 31 33 37 32 30 32 30 32 30 32 30 32 30 37 35 0D ; F0 0000010152512D4B3531372020202020 sum 75 ok
E>R 06 ; ACK
R>E 04 ; EOT'
check_eq "status trace" "$expected" "$(units)"
check_eq "status.DAT" '0000,01,01,"52512D4B3531372020202020"' "$(tr -d '\r' < "$W/status.DAT")"
[ -f "$S/#keep.txt" ] || fail "a # file of the start folder was removed"
no_work_files status
trace | tail -1 | grep -q 'DTR=0' || fail "status: line left up"

# --- receive: Department, then PLU with two generations (ENQ alone) --------
fresh receive
patient_ecr
cmdfile r.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status" "/21-00/01///B000/;<W>\\deptdata" \
    "/20-00/11///B000/;<W>\\pludata"
run
check_eq "receive result" 0 "$RESULT"
expected='E>R CALL 000001
R>E ACK
E>R F0 /21-00/01///B000 sum 93
R>E ACK
E>R EOT
R>E ENQ
E>R ACK
R>E F0 /HDR1/0100000A00 sum C4
E>R ACK
R>E F1 0000020101100000 sum E9
E>R ACK
R>E EOT
E>R ENQ
R>E ACK
E>R F0 /20-00/11///B000 sum 93
R>E ACK
E>R EOT
R>E ENQ
E>R ACK
R>E F0 /HDR1/110001F400 sum D7
E>R ACK
R>E F1 0000020100000101 sum 93
E>R ACK
R>E F2 /HDR1/110001F400 sum D4
E>R ACK
R>E F3 0000010100000301 sum F0
E>R ACK
R>E EOT'
check_eq "receive trace" "$expected" "$(line_of /21-00/01///B000)"
zeros=$(printf ',00%.0s' $(seq 75))
check_eq "deptdata.FDS" "01,00,000A,00,0000,00,01,01,0D,00,04,0C$zeros" "$(tr -d '\r' < "$W/deptdata.FDS")"
check_eq "deptdata.DAT" '01,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00,00001250,"464F4F442020202020202020"
02,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00,00000300,"4452494E4B20202020202020"' \
    "$(tr -d '\r' < "$W/deptdata.DAT")"
check_eq "pludata.FDS" "11,00,01F4,00,0000,02,01,03,25,00,00,30$zeros" "$(tr -d '\r' < "$W/pludata.FDS")"
check_eq "pludata.DAT" '0001 "434F46464545202020202020"
0002 "544541202020202020202020"' "$(tr -d '\r' < "$W/pludata.DAT" | awk -F, '{print $1, $NF}')"
check_eq "pludata.002" '0003 "43414B452020202020202020"' "$(tr -d '\r' < "$W/pludata.002" | awk -F, '{print $1, $NF}')"
grep -q $'\r$' "$W/pludata.DAT" || fail "text form without CR LF"
# The log: LF only, one entry per line.
log=$(sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2},[0-9]{2}:[0-9]{2},/T,/' "$W/MELTRIN.LOG")
check_eq "receive log" '00003
T,00,000001,/99-00/
T,00,000001,/21-00/01///B000/
T,00,000001,/20-00/11///B000/' "$log"
grep -q $'\r' "$W/MELTRIN.LOG" && fail "log holds CR"
no_work_files receive

# --- send with a delete list -------------------------------------------------
fresh send
cp "$FIX/pc/"* "$W/"
patient_ecr
cmdfile s.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status" "/10-02/;<W>\\Deptdatadel" "/10-00/;<W>\\deptdata"
run
check_eq "send result" 0 "$RESULT"
expected='E>R CALL 000001
R>E ACK
E>R F0 /10-02/ sum 82
R>E ACK
E>R F1 /HDR1/0100000A00 sum D9
R>E ACK
E>R F2 0000010102100000 sum F7
R>E ACK
E>R EOT
E>R CALL 000001
R>E ACK
E>R F0 /10-00/ sum 84
R>E ACK
E>R F1 /HDR1/0100000A00 sum C3
R>E ACK
E>R F2 0000010101100000 sum 76
R>E ACK
E>R EOT'
check_eq "send trace" "$expected" "$(line_of /10-02/)"
check_eq "register 01.dat" "011000001710000000090000000000001250465245534820464F4F442020" "$(tr -d '\r' < "$M/01.dat")"
no_work_files send

# --- generations go out inside their line ------------------------------------
fresh generations
cp "$FIX/pc/"* "$W/"
patient_ecr
cmdfile g.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status" "/10-00/;<W>\\pludata" "/10-00/;<W>\\deptdata"
run
check_eq "generations result" 0 "$RESULT"
check_eq "generations frames" 'CALL 000001
F0 /10-00/ sum 84
F1 /HDR1/110001F400 sum D6
F2 0000020100000101 sum
F3 /HDR1/110001F400 sum D3
F4 0000010100000301 sum
F5 /HDR1/110001F400 sum D0
F6 0000010100000401 sum
EOT
CALL 000001
F0 /10-00/ sum 84' "$(line_of /10-00/ | grep '^E>R' | cut -c5- | sed -E 's/(F[2468] [0-9]+ sum) ..$/\1/' | head -11)"
for f in 11.dat 11.002 11.003; do [ -s "$M/$f" ] || fail "register lacks $f"; done
check_eq "generations log entries" 3 "$(tail -n +2 "$W/MELTRIN.LOG" | wc -l)"
no_work_files generations

# --- a work folder in the sixth field, from a long start folder ---------------
fresh workdir
long="$CASE/$(printf 'x%.0s' $(seq 60))/$(printf 'y%.0s' $(seq 40))"
mkdir -p "$long"; cp "$S"/* "$long/"; S="$long"
W2="$CASE/w2"; mkdir -p "$W2"
patient_ecr
cmdfile wd.cmd "1,1,1,1,MELTRIN.LOG,$(winpath "$W2")" "/99-00/;status"
run
check_eq "workdir result" 0 "$RESULT"
[ -f "$W2/MELTRIN.LOG" ] && [ -f "$W2/status.DAT" ] || fail "work folder did not receive the log and the file"
[ -e "$S/MELTRIN.LOG" ] && fail "log written in the start folder"
find "$W2" -name '[$#]*' | grep -q . && fail "work files left in the work folder"
# After a failure (no answer to the call) the harness is back where it was.
fresh workdir-fail
script "call ignore"
patient_ecr --script "$SCRIPT"
W2="$CASE/w2"; mkdir -p "$W2"
cmdfile wf.cmd "1,1,1,1,MELTRIN.LOG,$(winpath "$W2")" "/99-00/;status"
run
check_eq "workdir failure result" 38 "$RESULT"
[ -f "$W2/MELTRIN.LOG" ] || fail "no log in the work folder after 38"

finish
