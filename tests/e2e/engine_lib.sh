# Shared by the engine's end-to-end scripts: a start folder with the staged
# tables, ecrsim on a pty as COM1, meltrn_run, and trace helpers.
# Needs KV_TEST_TMP, KV_INSTALL_DIR, KV_TOOL_DIR, KV_SOURCE_DIR.
set -u
FIX="$KV_SOURCE_DIR/tests/fixtures/ecr"
ROOT="$KV_TEST_TMP/run"
FAILS=0
. "$(dirname "${BASH_SOURCE[0]}")/ecr_process.sh"

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
check_eq() {  # name expected actual
    if [ "$2" != "$3" ]; then fail "$1"; printf '  expected: %s\n  actual:   %s\n' "$2" "$3"; fi
}
# Windows form of a native path (drive C is the root).
winpath() { printf 'C:%s' "$(printf '%s' "$1" | tr '/' '\\')"; }

# fresh <name>: $S start folder, $W work folder, $M register memory.
fresh() {
    stop_ecr
    CASE="$ROOT/$1"
    rm -rf "$CASE"
    S="$CASE/start"; W="$CASE/w"; M="$CASE/mem"
    mkdir -p "$S" "$W" "$M"
    cp "$KV_INSTALL_DIR"/Communicator/*.dat "$S/"
    printf '[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n' > "$S/MELTRIN.INI"
    for f in 01.dat 01.fds 11.dat 11.fds 11.002 D0.dat D0.fds; do cp "$FIX/$f" "$M/"; done
    WW=$(winpath "$W")
}

# script <rules...>: an ecrsim script file, one rule per argument ($SCRIPT).
script() {
    SCRIPT="$CASE/script"
    printf '%s\n' "$@" > "$SCRIPT"
}

# start_ecr [ecrsim options...]: COM1 -> its slave, lines by its file.
start_ecr() {
    launch_ecr "$CASE" --memory "$M" --trace "$CASE/trace" --tick-ms 20 "$@"
    SLAVE=$ECR_SLAVE LINES=$ECR_LINES
    [ -n "$SLAVE" ] || { fail "ecrsim did not start"; cat "$CASE/ecr.err"; }
    printf '[Drives]\r\nC=/\r\n[Serial]\r\nCOM1=%s\r\n[ModemLines]\r\nCOM1=file:%s\r\n[Runtime]\r\nFolder=%s\r\n' \
        "$SLAVE" "$LINES" "$CASE/rt" > "$CASE/platform.ini"
    export KAVORA_PLATFORM_INI="$CASE/platform.ini"
}

# cmdfile <name> <header> <lines...>: CR LF lines, <W> replaced.
cmdfile() {
    local f="$CASE/$1"; shift
    : > "$f"
    for l in "$@"; do printf '%s\r\n' "${l//<W>/$WW}" >> "$f"; done
    CMD="$f"
}

# run [meltrn_run options...]: sets RESULT and ELAPSED.
run() {
    "$KV_TOOL_DIR/meltrn_run" --start "$S" --tick-ms 20 "$@" "$CMD" > "$CASE/run.out" 2> "$CASE/run.err"
    RESULT=$(awk '/^result/ {print $2}' "$CASE/run.out")
    ELAPSED=$(awk '/^elapsed/ {print $2}' "$CASE/run.out")
}

# The trace without its time column.
trace() { stop_ecr; sed -E 's/^[0-9.]+ //' "$CASE/trace"; }
# Only the protocol units (no line changes).
units() { trace | grep -v '; LINES'; }

# Nothing of the engine's work files may stay behind.
no_work_files() {
    local left
    left=$(find "$S" "$W" -maxdepth 1 \( -name '$*' -o -name '#*' \) ! -name '#keep.txt' | head -5)
    [ -z "$left" ] || fail "$1: work files left: $left"
}

finish() {
    stop_ecr
    if [ "$FAILS" -ne 0 ]; then echo "$FAILS failure(s)"; exit 1; fi
    echo "all passed"
}

# One word per unit: "E>R CALL 000001", "R>E ACK", "E>R F1 /HDR1/0100000A00 sum C4"
# (payloads cut to 16 characters; line changes left out).
summary() {
    units | sed -E 's/^(E>R|R>E) [^;]*; /\1 /' |
        awk '{ if ($2 ~ /^F[0-9]$/) { printf "%s %s %s %s %s\n", $1, $2, substr($3, 1, 16), $(NF-2), $(NF-1) } else print }'
}

# line_of <command>: the summary from the call (CALL or ENQ alone) that opens
# the line whose command frame starts with <command> (cut to 16 characters).
# The lines before it may have taken any number of units: on a busy machine
# the register repeats an ENQ left unanswered for its wait, and the engine
# answers both.
line_of() {
    summary | awk -v c="E>R F0 $1 " '
        { l[++n] = $0 }
        END {
            for (i = 1; i <= n; i++)
                if (index(l[i] " ", c) == 1) {
                    s = i - 1
                    while (s > 1 && l[s] !~ /^E>R (CALL|ENQ)/) s--
                    for (j = s; j <= n; j++) print l[j]
                    exit
                }
        }'
}
