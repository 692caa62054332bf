#!/usr/bin/env bash
# make register's script: COM1 and its modem lines go into the settings file
# while the simulator runs, and the file is put back byte for byte when it
# ends: Ctrl-C (SIGINT to the whole group), SIGTERM to the script, or the
# simulator's end. A file that was not there is not left behind, and a file
# changed meanwhile keeps the change and loses only the two keys.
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
[ $fails = 0 ] && echo ok
exit $((fails > 0))
