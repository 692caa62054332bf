#!/bin/bash
# One small logo through ecrsim: the control block, one row frame per
# picture row, and the picture the register rebuilds.
. "$(dirname "$0")/engine_lib.sh"

fresh logo
cp "$FIX/logo/logo100x50.bmp" "$W/logo.BMP"
start_ecr
cmdfile l.cmd "1,1,1,1,<W>\\MELTRIN.LOG" '/60-00/;<W>\logo'
run
check_eq "logo result" 0 "$RESULT"
frames=$(summary | grep '^E>R F')
check_eq "control block" "E>R F1 00041B360032 sum" "$(sed -n 2p <<<"$frames" | awk '{print $1, $2, $3, $4}')"
check_eq "row frames" 50 "$(grep -c ' 0072' <<<"$frames")"
check_eq "logo.pbm" "$(cat "$FIX/logo/logo100x50.pbm")" "$(cat "$M/logo.pbm" 2>/dev/null)"
no_work_files logo

finish
