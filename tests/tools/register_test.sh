#!/usr/bin/env bash
# make register's script: COM1 and its modem lines go into the settings file
# while the simulator runs, and the file is put back byte for byte when it
# ends: Ctrl-C (SIGINT to the whole group), SIGTERM to the script, or the
# simulator's end. A file that was not there is not left behind, and a file
# changed meanwhile keeps the change and loses only the two keys.
# `make register MODEL=<sales model>` on a stage of its own: kavora /s opens
# the sales window without a box, and the end puts back every file of the
# stage and the settings file; another model is refused, nothing changed.
set -uo pipefail
src=$KV_SOURCE_DIR
tmp=${KV_TEST_TMP:?}
rm -rf "$tmp" && mkdir -p "$tmp"
fails=0
fail() { echo "FAIL [$case]: $*"; fails=$((fails + 1)); }
b=$tmp/build
mkdir -p "$b/stage/TEMP"
ln -s "$KV_TOOL_DIR" "$b/bin"
export TMPDIR=$tmp

# run_case <name> <end: int|term|sim|edit> [settings text]
run_case() {
  case=$1
  local how=$2 ini=$tmp/$1/platform.ini
  mkdir -p "$tmp/$1"
  [ $# -ge 3 ] && printf '%b' "$3" > "$ini"
  [ -e "$ini" ] && cp -p "$ini" "$tmp/$1/before"
  KAVORA_PLATFORM_INI=$ini setsid bash "$src/tools/register.sh" "$b" "$b/stage" > "$tmp/$1/out" 2>&1 &
  local pg=$!
  for _ in $(seq 600); do grep -q '^COM1 is the register simulator' "$tmp/$1/out" && break; sleep 0.1; done
  grep -q '^COM1=/dev/pts/' "$ini" 2> /dev/null || fail "COM1 not set: $(cat "$tmp/$1/out")"
  grep -q "^COM1=file:$tmp/kavora-register\." "$ini" || fail "lines file not the run's own: $(cat "$ini")"
  case $how in
    int) kill -INT -- -"$pg" ;;
    term) kill -TERM "$pg" ;;
    sim) kill -KILL "$(pgrep -s "$pg" -x ecrsim)" ;;
    edit)
      printf '[Extra]\r\nKey=1\r\n' >> "$ini"
      kill -TERM "$pg" ;;
  esac
  for _ in $(seq 600); do kill -0 "$pg" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pg" 2> /dev/null && fail "still running"
  wait "$pg" 2> /dev/null
  [ "$(pgrep -s "$pg" | wc -l)" = 0 ] || fail "processes left"
  pkill -KILL -s "$pg" 2> /dev/null
  if [ "$how" = edit ]; then
    ! grep -qi '^COM1=' "$ini" && grep -q '^Key=1' "$ini" && grep -q '^C=/' "$ini" || fail "edited file: $(cat "$ini")"
  elif [ -e "$tmp/$1/before" ]; then
    cmp -s "$ini" "$tmp/$1/before" || fail "not put back: $(od -c "$ini" | head -8)"
  else
    [ ! -e "$ini" ] || fail "left a file: $(cat "$ini")"
  fi
  [ -z "$(ls -d "$tmp"/kavora-register.* 2> /dev/null)" ] || fail "run folder left"
}

mine='; mine\r\n[Drives]\r\nC=/\r\n[Serial]\r\nCOM2=/dev/ttyS1\r\n\r\n[ModemLines]\r\nCOM1=fixed\r\n'
run_case ctrl-c int "$mine"
run_case sigterm term "$mine"
run_case sim-ends sim "$mine"
run_case no-file int
run_case changed edit '[Drives]\r\nC=/\r\n'
[ -f "$b/stage/TEMP/register/01.dat" ] || { case=memory; fail "no sample memory"; }

# ---- make register MODEL=...: the Makefile's road on the build tree under
# test (its installation is current: the build step finds nothing to do)
# with a stage of the test's own.
unset MAKEFLAGS MFLAGS MAKELEVEL
export QT_QPA_PLATFORM=offscreen
build=$(dirname "$KV_INSTALL_DIR")
stage=$tmp/stage
ini=$tmp/sales/platform.ini
mkdir -p "$tmp/sales"
# The harness's settings (private runtime and Windows folders) and one of the user's own.
{ cat "$KAVORA_PLATFORM_INI"; printf '[Serial]\r\nCOM2=/dev/ttyS1\r\n'; } > "$ini"
mk() { make --no-print-directory -C "$src" BUILD="$build" STAGE="$stage" "$@"; }
case=stage
mk stage > "$tmp/stage.log" 2>&1 || fail "make stage: $(tail -5 "$tmp/stage.log")"
# Every file of the stage and the settings file, by content.
sums() { (cd "$stage" && find . -type f -print0 | sort -z | xargs -0 sha256sum); sha256sum "$ini"; }
plain() { "$KV_TOOL_DIR/scramble_stage" --key-file "$stage/scramble.key" --decipher "$stage/INI/$1" | tr -d '\r'; }
sums > "$tmp/sums.before"

case=meltsys
# The sales set's Meltsys.ini differs from the shipped one in [FILE] alone.
before_file() { tr -d '\r' < "$1" | sed '/^\[FILE\]/,/^\[/{/^\[FILE\]/d;/^[^[]/d}'; }
diff <(before_file "$src/data/Meltsys.ini") <(before_file "$src/data/sales/Meltsys.ini") > /dev/null ||
  fail "other sections differ"
[ "$(tr -d '\r' < "$src/data/sales/Meltsys.ini" | sed -n '/^\[FILE\]/,/^\[/p' | grep -v '^\[\|^$')" = filenum=0 ] ||
  fail "its [FILE] is not filenum=0 alone"

case=refused
KAVORA_PLATFORM_INI=$ini mk register MODEL=RQ-K999 > "$tmp/refused.log" 2>&1 && fail "accepted"
grep -qF 'there is no sales register RQ-K999. MODEL is one of: RQ-K516U RQ-K716U TW-M880V' "$tmp/refused.log" ||
  fail "no list: $(cat "$tmp/refused.log")"
grep -q 'stage-sync\|cmake' "$tmp/refused.log" && fail "built or staged: $(cat "$tmp/refused.log")"
sums | cmp -s - "$tmp/sums.before" || fail "changed: $(sums | diff "$tmp/sums.before" -)"

case=sales
KAVORA_PLATFORM_INI=$ini setsid make --no-print-directory -C "$src" BUILD="$build" STAGE="$stage" register \
  MODEL=RQ-K716U > "$tmp/sales.log" 2>&1 &
reg=$!
for _ in $(seq 1200); do grep -q "^Next, in a second terminal: $stage/kavora /s" "$tmp/sales.log" && break; sleep 0.1; done
grep -q "^Next, in a second terminal: $stage/kavora /s" "$tmp/sales.log" || fail "not started: $(cat "$tmp/sales.log")"
[ "$(plain kavora.ini | sed -n 's/^MACHINE_ID=//p')" = RQ-K716U ] || fail "kavora.ini: $(plain kavora.ini | head -3)"
[ "$(plain mes_text.ini | sed -n 's/^MachienName=//p')" = RQ-K716U ] || fail "Mes_Text.ini names no RQ-K716U"
cmp -s "$stage/Meltsys.ini" "$src/data/sales/Meltsys.ini" || fail "Meltsys.ini is not the sales set's"
[ ! -e "$stage/TEMP/register" ] || fail "the RQ-K517V memory folder was made"
# The sales window: its status exchange with the simulator, and no box.
: > "$tmp/empty.script"
(cd "$stage" && KAVORA_PLATFORM_INI=$ini KAVORA_UI_SCRIPT_KAVORA=$tmp/empty.script exec setsid ./kavora /s) \
  > "$tmp/kavora.out" 2> "$tmp/kavora.err" < /dev/null &
kav=$!
err=$stage/Communicator/error.txt
for _ in $(seq 1200); do [ -s "$err" ] && break; kill -0 "$kav" 2> /dev/null || break; sleep 0.1; done
[ "$(tr -d '\r' < "$err" 2> /dev/null)" = 151 ] || fail "no status exchange: $(cat "$err" 2> /dev/null) $(tail "$tmp/kavora.err")"
kill -0 "$kav" 2> /dev/null || fail "kavora /s ended: $(tail "$tmp/kavora.err")"
# (The wait window of the exchange is a window, not a box.)
grep -E '^ui-script: (unexpected )?box' "$tmp/kavora.err" && fail "a box was reported"
# Ctrl-C while kavora is still open: kavora keeps the model until it ends,
# and what it leaves names the RQ-K517V.
kill -INT -- -"$reg"
for _ in $(seq 600); do kill -0 "$reg" 2> /dev/null || break; sleep 0.1; done
kill -0 "$reg" 2> /dev/null && fail "make register still runs"
wait "$reg" 2> /dev/null
kill -TERM -- -"$kav"
for _ in $(seq 600); do kill -0 "$kav" 2> /dev/null || break; sleep 0.1; done
kill -0 "$kav" 2> /dev/null && fail "kavora still runs"
wait "$kav" 2> /dev/null
for g in "$reg" "$kav"; do pkill -KILL -s "$g" 2> /dev/null; done
sums > "$tmp/sums.after"
# kavora's own run, as on any register: its status exchange's result (and the lock its starter takes on it) and
# work files (TEMP), the sales window's settings of the communication
# program and the folders the first start in a new stage writes.
diff "$tmp/sums.before" "$tmp/sums.after" | sed -n 's/^[<>] [0-9a-f]*  //p' | sort -u |
  grep -v -x -E -e '\./Communicator/(error\.txt(\.~lock)?|MELTRIN\.INI)' -e '\./Kavrsys\.ini' -e '\./TEMP/.*' > "$tmp/differ"
[ -s "$tmp/differ" ] && fail "not put back: $(cat "$tmp/differ")"
grep -qF "register: $stage names the RQ-K517V again" "$tmp/sales.log" || fail "no word: $(cat "$tmp/sales.log")"
[ $fails = 0 ] && echo ok
exit $((fails > 0))
