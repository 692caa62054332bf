#!/bin/bash
# The sales report files of the three sales models through the engine and
# ecrsim: the text form of every report file, and record ranges the register
# applies.
. "$(dirname "$0")/engine_lib.sh"
SALES="$KV_SOURCE_DIR/tests/fixtures/sales"

# sales_case <name> <model folder>: a fresh case whose register memory is the model's.
sales_case() {
    fresh "$1"
    rm -f "$M"/*
    cp "$SALES/$2/ecr/"* "$M/"
}

# log_summary: the count line, then "<result>,<line>" per entry.
log_summary() { sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2},[0-9]{2}:[0-9]{2},//; s/,[0-9]{6},/,/' "$W/MELTRIN.LOG"; }

for model in rq-k716u tw-m880v rq-k516u; do
    sales_case "all-$model" "$model"
    start_ecr
    lines=("/99-00/;<W>\\status" "/21-00/DF/;<W>\\mtimtbl" "/21-00/21/;<W>\\Trans" "/21-00/A4/;<W>\\FuncText"
           "/21-00/51/;<W>\\Clerk" "/21-00/52/;<W>\\CsrSal" "/21-00/61/;<W>\\Hourly" "/21-00/01/;<W>\\Dept")
    if [ "$model" = rq-k516u ]; then
        lines+=("/20-00/11/;<W>\\Plu")
    else
        lines+=("/21-00/11/;<W>\\Plu" "/20-00/71/;<W>\\DailyN")
    fi
    cmdfile all.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "${lines[@]}"
    run
    check_eq "$model result" 0 "$RESULT"
    count=$(head -1 "$W/MELTRIN.LOG" | tr -d '\r')
    check_eq "$model log count" "$(printf '%05d' ${#lines[@]})" "$count"
    bad=$(tail -n +2 "$W/MELTRIN.LOG" | awk -F, '$3 != "00"' | head -3)
    [ -z "$bad" ] || fail "$model: log entries not 00: $bad"
    for f in "$SALES/$model/dat/"*; do
        name=$(basename "$f")
        if ! cmp -s "$f" "$W/$name"; then
            fail "$model: $name differs from the fixture"
            diff <(tr -d '\r' < "$f") <(tr -d '\r' < "$W/$name" 2>/dev/null) | head -6
        fi
    done
done

# --- ranges: the register sends the asked codes only -------------------------
sales_case ranges rq-k716u
start_ecr
cmdfile r.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status" "/21-00/01//10-20/;<W>\\Dept" \
    "/20-00/11//0100-0200/;<W>\\Plu"
run
check_eq "ranges result" 0 "$RESULT"
check_eq "Dept 10-20" "$(grep '^12,' "$SALES/rq-k716u/dat/Dept.DAT")" "$(cat "$W/Dept.DAT")"
check_eq "Plu 0100-0200" "$(grep -E '^01(00|50),' "$SALES/rq-k716u/dat/Plu.DAT")" "$(cat "$W/Plu.DAT")"

sales_case empty rq-k716u
start_ecr
cmdfile e.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/99-00/;<W>\\status" "/20-00/01//30-40/;<W>\\Dept"
run
check_eq "empty range result" 0 "$RESULT"
[ -f "$W/Dept.DAT" ] || fail "empty range: no Dept.DAT"
check_eq "empty range Dept.DAT size" 0 "$(stat -c %s "$W/Dept.DAT" 2>/dev/null)"

finish
