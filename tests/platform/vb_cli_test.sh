#!/bin/bash
# platcli vb: the value helpers as the checking tool prints them.
set -u
cli="$KV_TOOL_DIR/platcli"
fails=0
check() {  # check <expected output> <args...>
    local want="$1"; shift
    local got
    got="$("$cli" vb "$@")"
    if [[ "$got" != "$want" ]]; then
        echo "FAIL: vb $* -> [$got], want [$want]"
        fails=$((fails + 1))
    fi
}
check 31 val '  &H1F'
check 12 val 12AB
check 1 val '1 2'
check -0.5 val ' -.5x'
check 2 cint 2.5
check 4 cint 3.5
check -2 cint -2.5
check 7 cint ' 7 '
check error=6 cint 32767.5
check error=13 cint 12AB
check +005 format 5 '+000;-000'
check -005 format -5 '+000;-000'
check abc format abc 000
check .5 format 0.5 '##.##'
check 3 format 2.5 0
check '$1,234,567.89' format 1234567.891 Currency
# a failed conversion exits 1
"$cli" vb cint 12AB >/dev/null && { echo "FAIL: exit 0 on error"; fails=$((fails + 1)); }
exit $((fails > 0))
