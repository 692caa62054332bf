#!/usr/bin/env bash
# The README's road, taken on a fresh clone of this checkout as a new user
# takes it, headless (QT_QPA_PLATFORM=offscreen), each run with a settings
# file of its own:
#   1. `make run` with nothing built reaches kavora's first status exchange
#      with the register simulator (error.txt 151);
#   2. a second `make run` is refused and leaves the first session working:
#      its simulator runs and a status run through its settings ends in 151;
#      then the first session ends on a SIGTERM to make, simulator and all;
#   3. `make run` with COM1 mapped to a device that does not exist says so;
#   4. `make register` puts the settings file back byte for byte after
#      Ctrl-C (SIGINT to the whole group), a SIGTERM to make, and the
#      simulator's death;
#   5. the "Sales reports" recipe, its command block taken from README.md,
#      shows the sales model without a box, and its Ctrl-C puts the stage
#      and the settings back byte for byte; DATA stays.
# Runs before `make test` in .ci/run; its builds fill the compiler cache that
# `make test` then uses. Bounds only guard against hangs.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
T=$(mktemp -d "${TMPDIR:-/tmp}/readme-road.XXXXXX")
clone=$T/kavora
FAILS=0
say() { echo "readme-road: $*"; }
fail() {
    echo "readme-road: FAIL: $*"
    FAILS=$((FAILS + 1))
}
export QT_QPA_PLATFORM=offscreen
# Shared objects and single-instance locks of their own.
export KAVORA_IPC_NAMESPACE=readme-road-$$
export JOBS=${JOBS:-$(nproc)}
unset KAVORA_PLATFORM_INI KAVORA_UI_SCRIPT_KAVORA

GROUPS_STARTED=()
# start <log> <env assignments...> -- <make target>: make in a process group
# of its own (its id is the pid), as a terminal would run it.
start() {
    local log=$1
    shift
    (cd "$clone" && exec setsid env "$@") > "$log" 2>&1 < /dev/null &
    GROUPS_STARTED+=($!)
    LAST=$!
}
alive() { kill -0 "$1" 2> /dev/null; }
# members <group>: the processes left in a process group.
members() { ps -e -o pgid=,pid=,comm= | awk -v g="$1" '$1 == g { print $2, $3 }'; }
# finish <group> <signal> [-group]: sends the signal to make (or to the whole
# group) and waits until no process of the group is left.
finish() {
    local pg=$1 sig=$2 target=$1
    [ "${3:-}" = group ] && target=-$1
    kill -"$sig" -- "$target" 2> /dev/null
    for _ in $(seq 600); do
        [ -z "$(members "$pg")" ] && break
        sleep 0.1
    done
    wait "$pg" 2> /dev/null
    if [ -n "$(members "$pg")" ]; then
        fail "processes left after SIG$sig: $(members "$pg" | tr '\n' ' ')"
        kill -KILL -- -"$pg" 2> /dev/null
    fi
}
cleanup() {
    for g in "${GROUPS_STARTED[@]}"; do kill -KILL -- -"$g" 2> /dev/null; done
    rm -rf "$T"
}
trap cleanup EXIT
# wait_for <seconds> <group> <test command...>: polls the test while make runs.
wait_for() {
    local n=$(($1 * 10)) pg=$2
    shift 2
    for _ in $(seq "$n"); do
        "$@" && return 0
        alive "$pg" || { "$@"; return; }
        sleep 0.1
    done
    return 1
}
result_is() { [ "$(tr -d '\r' 2> /dev/null < "$1")" = "$2" ]; }
in_log() { grep -qF -- "$2" "$1"; }
# A folder in Windows form (drive C: is /).
win() { printf 'C:%s' "$(printf '%s' "$1" | tr / '\\')"; }
stage=$clone/build/stage
errtxt=$stage/Communicator/error.txt
decipher() { "$clone/build/bin/scramble_stage" --key-file "$stage/scramble.key" --decipher "$stage/INI/$1" | tr -d '\r'; }

git clone --quiet "$src" "$clone" || { fail "git clone"; exit 1; }

# ---- 1. make run on a fresh clone
say "make run on a fresh clone (builds what it starts)"
t0=$(date +%s)
start "$T/run1.log" KAVORA_PLATFORM_INI="$T/run1/platform.ini" make run
run1=$LAST
if wait_for 1800 "$run1" result_is "$errtxt" 151; then
    say "make run reached the simulator: error.txt 151 after $(($(date +%s) - t0)) s"
    in_log "$T/run1.log" "run-kavora: the register simulator is on COM1" || fail "no simulator line in the log"
else
    fail "make run did not reach error.txt 151; log:"
    tail -40 "$T/run1.log"
fi
[ ! -e "$T/run1/platform.ini" ] || fail "make run wrote the user's settings file"

# ---- 2. a second make run leaves the first working
say "a second make run"
printf 'box OK\n' > "$T/refused.script"
start "$T/run2.log" KAVORA_PLATFORM_INI="$T/run1/platform.ini" KAVORA_UI_SCRIPT_KAVORA="$T/refused.script" make run
run2=$LAST
for _ in $(seq 3000); do alive "$run2" || break; sleep 0.1; done
wait "$run2" 2> /dev/null
alive "$run2" && fail "the second make run did not end"
in_log "$T/run2.log" "The program is already running." || fail "the second kavora was not refused; log: $(tail -20 "$T/run2.log")"
sessions=("$clone"/build/run-session.*)
[ ${#sessions[@]} = 1 ] && [ -f "${sessions[0]}/platform.ini" ] || fail "sessions left: ${sessions[*]}"
members "$run1" | grep -qw ecrsim || fail "the first session's simulator is gone"
mkdir -p "$T/work"
W=$(win "$T/work")
printf '1,1,1,1,%s\\MELTRIN.LOG\r\n/99-00/;%s\\status\r\n' "$W" "$W" > "$T/work/status.cmd"
rm -f "$errtxt"
KAVORA_PLATFORM_INI=${sessions[0]}/platform.ini timeout -s KILL 300 \
    "$stage/Communicator/communicator" /p "$W\\status.cmd" 2> "$T/status.err"
if result_is "$errtxt" 151; then
    say "the first session still works: a status run through its settings ended in 151"
else
    fail "status run through the first session: $(cat "$errtxt" 2> /dev/null) $(cat "$T/status.err")"
fi
members "$run1" | grep -qw ecrsim || fail "the first session's simulator is gone after the run"
finish "$run1" TERM
[ -z "$(ls -d "$clone"/build/run-session.* 2> /dev/null)" ] || fail "a session folder is left"
say "the first session ended on SIGTERM to make"

# ---- 3. COM1 mapped to a device that does not exist
mkdir -p "$T/dead"
printf '[Serial]\r\nCOM1=/dev/readme-road-gone\r\n' > "$T/dead/platform.ini"
start "$T/dead.log" KAVORA_PLATFORM_INI="$T/dead/platform.ini" make run
dead=$LAST
if wait_for 300 "$dead" in_log "$T/dead.log" "COM1 is mapped to /dev/readme-road-gone, which does not exist"; then
    in_log "$T/dead.log" "in the section [Serial] of $T/dead/platform.ini" || fail "file not named: $(cat "$T/dead.log")"
    say "make run named the dead COM1 and its settings file"
else
    fail "no word on the dead COM1: $(tail -20 "$T/dead.log")"
fi
finish "$dead" TERM group

# ---- 4. make register puts the settings back
register_case() { # <name> <how it ends> [settings content]
    local name=$1 how=$2 ini=$T/$1/platform.ini
    mkdir -p "$T/$1"
    [ $# -ge 3 ] && printf '%b' "$3" > "$ini"
    [ -e "$ini" ] && cp -p "$ini" "$T/$1/before"
    start "$T/$1.log" KAVORA_PLATFORM_INI="$ini" make register
    local pg=$LAST
    if ! wait_for 300 "$pg" in_log "$T/$1.log" "COM1 is the register simulator"; then
        fail "[$name] make register did not start: $(tail -20 "$T/$1.log")"
        finish "$pg" KILL group
        return
    fi
    grep -q '^COM1=/dev/pts/' "$ini" || fail "[$name] COM1 not set"
    case $how in
        ctrl-c) finish "$pg" INT group ;;
        term) finish "$pg" TERM ;;
        sim-dies)
            kill -KILL "$(members "$pg" | awk '$2 == "ecrsim" { print $1 }')"
            for _ in $(seq 600); do alive "$pg" || break; sleep 0.1; done
            alive "$pg" && fail "[$name] make register outlived its simulator"
            finish "$pg" TERM ;;
    esac
    if [ -e "$T/$1/before" ]; then
        cmp -s "$ini" "$T/$1/before" || fail "[$name] settings differ: $(od -c "$ini" | head -5)"
    else
        [ ! -e "$ini" ] || fail "[$name] a settings file was left: $(cat "$ini")"
    fi
}
mine='; my settings\r\n[Drives]\r\nC=/\r\n[Serial]\r\nCOM2=/dev/ttyS1\r\n'
register_case reg-int ctrl-c "$mine"
register_case reg-term term "$mine[ModemLines]\r\nCOM1=fixed\r\n"
register_case reg-dies sim-dies "$mine"
register_case reg-none ctrl-c
say "make register put the settings back (Ctrl-C, SIGTERM, simulator's end, no file before)"

# ---- 5. the sales recipe, from README.md
# block <n>: the n-th command block of the "Sales reports" section.
block() {
    awk -v want="$1" '/^## / { on = ($0 == "## Sales reports") } on && /^```/ { n++; next }
                      on && n == 2 * want - 1' "$clone/README.md"
}
export KAVORA_PLATFORM_INI=$T/sales-ini/platform.ini
mkdir -p "$T/sales-ini"
printf '; mine\r\n[Drives]\r\nC=/\r\n' > "$KAVORA_PLATFORM_INI"
# No box is expected: a box the script is asked is reported.
: > "$T/sales.script"
REG='' SALES=''
# The recipe's `make register` runs in the background until its simulator
# is up; its `kavora /s` runs in the background until the sales window has
# had its status exchange.
start_register() {
    start "$T/sales-register.log" KAVORA_PLATFORM_INI="$KAVORA_PLATFORM_INI" make register "$@"
    REG=$LAST
    echo "REG=$REG" >> "$T/recipe.pids"
    wait_for 300 "$REG" in_log "$T/sales-register.log" "COM1 is the register simulator" ||
        fail "recipe: make register did not start: $(tail -20 "$T/sales-register.log")"
}
start_sales() {
    rm -f "$errtxt"
    (exec setsid env KAVORA_UI_SCRIPT_KAVORA="$T/sales.script" "$@") > "$T/sales.out" 2> "$T/sales.err" < /dev/null &
    SALES=$!
    echo "SALES=$SALES" >> "$T/recipe.pids"
    wait_for 300 "$SALES" result_is "$errtxt" 151 || fail "recipe: kavora /s had no status exchange: $(tail -20 "$T/sales.err")"
}
block 1 | sed -E -e 's#^make register(( +[A-Z_]+=[^ ]+)*).*#start_register\1#' \
    -e 's#^build/stage/kavora /s$#start_sales build/stage/kavora /s#' > "$T/recipe.sh"
grep -qx 'start_register MODEL=RQ-K716U' "$T/recipe.sh" && grep -q '^start_sales ' "$T/recipe.sh" ||
    fail "the recipe has no make register MODEL=RQ-K716U or kavora /s line: $(cat "$T/recipe.sh")"
say "the sales recipe: $(grep -c '' "$T/recipe.sh") lines"
# What the run changes and puts back: the stage (as the first make run left
# it; make register stages nothing new) and the settings file.
sums() { (cd "$stage" && find . -type f ! -path './DATA/*' -print0 | sort -z | xargs -0 sha256sum); sha256sum "$KAVORA_PLATFORM_INI"; }
mkdir -p "$stage/DATA/Sales-Report/07_15_2003/09_05"
echo kept > "$stage/DATA/Sales-Report/07_15_2003/09_05/marker"
sums > "$T/sums.before"
: > "$T/recipe.pids"
(cd "$clone" && set -e && . "$T/recipe.sh") || fail "the recipe failed"
. "$T/recipe.pids"
GROUPS_STARTED+=($REG $SALES)
if [ -n "$SALES" ]; then
    model=$(decipher mes_text.ini | sed -n 's/^MachienName=//p')
    [ "$model" = RQ-K716U ] || fail "recipe: the sales window shows the model [$model]"
    [ "$(decipher kavora.ini | sed -n 's/^MACHINE_ID=//p')" = RQ-K716U ] || fail "recipe: kavora.ini names no sales model"
    # (The wait window of the status exchange is a window, not a box.)
    said=$(grep -E '^ui-script: (unexpected )?box' "$T/sales.err")
    [ -z "$said" ] || fail "recipe: kavora /s said: $said"
    alive "$SALES" || fail "recipe: kavora /s ended: $(tail -20 "$T/sales.err")"
    say "the sales window shows the model $model, no box"
    finish "$SALES" TERM group
fi
[ -n "$REG" ] && finish "$REG" INT group
in_log "$T/sales-register.log" "register: $stage names the RQ-K517V again" || fail "recipe: no word on the stage put back"
[ "$(decipher kavora.ini | sed -n 's/^MACHINE_ID=//p')" = RQ-K517V ] || fail "after Ctrl-C: MACHINE_ID is not RQ-K517V"
[ "$(decipher mes_text.ini | sed -n 's/^MachienName=//p')" = RQ-K517V ] || fail "after Ctrl-C: the model text is not RQ-K517V"
sums > "$T/sums.after"
# kavora's own run, as on any register: the status exchange's result and
# work files (TEMP) and the sales window's settings of the communication program.
changed=$(diff "$T/sums.before" "$T/sums.after" | sed -n 's/^[<>] [0-9a-f]*  //p' | sort -u |
    grep -v -x -E -e '\./Communicator/(error\.txt(\.~lock)?|MELTRIN\.INI)' -e '\./TEMP/.*')
[ -z "$changed" ] || fail "after Ctrl-C these differ: $changed"
[ "$(cat "$stage/DATA/Sales-Report/07_15_2003/09_05/marker" 2> /dev/null)" = kept ] || fail "DATA/Sales-Report lost"
say "Ctrl-C put the stage and the settings back; DATA/Sales-Report kept"

if [ $FAILS = 0 ]; then
    say "every step passed"
    exit 0
fi
say "$FAILS step(s) failed"
exit 1
