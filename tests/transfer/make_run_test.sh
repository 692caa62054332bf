#!/usr/bin/env bash
# make run without platform settings: the register simulator stands in on
# COM1, kavora's first window runs the status exchange against it, and the
# simulator ends with kavora. With REGISTER=none no simulator starts and the
# exchange fails (communicator's result 71). Runs tools/run-kavora.sh on a
# copy of the installation as a build folder would hold it.
set -uo pipefail
src=$KV_SOURCE_DIR
tmp=${KV_TEST_TMP:-$(mktemp -d)}
rm -rf "$tmp"; mkdir -p "$tmp"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# No settings file of the user's and none from the test harness.
unset KAVORA_PLATFORM_INI XDG_RUNTIME_DIR XDG_CONFIG_HOME
export HOME=$tmp/home TMPDIR=$tmp QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

run_case() {   # run_case <name> <REGISTER value> <expected error.txt>
  local name=$1 register=$2 expected=$3 b=$tmp/$1
  mkdir -p "$b"
  cp -r "$KV_INSTALL_DIR" "$b/stage"
  ln -s "$KV_TOOL_DIR" "$b/bin"
  REGISTER=$register setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run.out" 2>&1 &
  local runner=$!
  local ok=0
  for _ in $(seq 600); do
    if [ -f "$b/stage/Communicator/error.txt" ]; then ok=1; break; fi
    sleep 0.1
  done
  [ $ok = 1 ] || fail "$name: no result within 60 s"
  sleep 0.5
  local cmd
  cmd=$(tr -d '\r' < "$b/stage/TEMP/COMMAND1.CMD" 2> /dev/null | sed -n 2p)
  case $cmd in */99-00/\;*TEMP\\status) ;; *) fail "$name: COMMAND1.CMD line 2 is [$cmd]" ;; esac
  local result
  result=$(od -An -c "$b/stage/Communicator/error.txt" | tr -d ' \n')
  [ "$result" = "$expected" ] || fail "$name: error.txt [$result], expected [$expected]"
  local kavora
  kavora=$(pgrep -P "$runner" -x kavora || pgrep -s "$runner" -x kavora)
  [ -n "$kavora" ] || fail "$name: kavora is not running"
  local sims
  sims=$(pgrep -s "$runner" -x ecrsim | wc -l)
  if [ "$register" = none ]; then [ "$sims" = 0 ] || fail "$name: a simulator runs"; fi
  if [ "$register" != none ]; then [ "$sims" = 1 ] || fail "$name: $sims simulators"; fi
  [ -n "$kavora" ] && kill -TERM "$kavora"
  wait "$runner" 2> /dev/null
  sleep 0.3
  [ "$(pgrep -s "$runner" -x ecrsim | wc -l)" = 0 ] || fail "$name: the simulator outlived kavora"
  pkill -KILL -s "$runner" 2> /dev/null
}

run_case sim "" '151\r\n'
run_case none none '71\r\n'

# A second run in the same build folder: its kavora is refused and the run
# ends by itself; the first keeps its simulator and its own settings copy and
# modem-lines file, so a status run through them still ends in 151.
b=$tmp/two
mkdir -p "$b" "$tmp/work"
cp -r "$KV_INSTALL_DIR" "$b/stage"
ln -s "$KV_TOOL_DIR" "$b/bin"
err=$b/stage/Communicator/error.txt
setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run1.out" 2>&1 &
first=$!
for _ in $(seq 600); do [ -f "$err" ] && break; sleep 0.1; done
[ "$(tr -d '\r' 2> /dev/null < "$err")" = 151 ] || fail "two: the first run has no result 151"
rm -f "$err"
printf 'box OK\n' > "$tmp/refused.script"
KAVORA_UI_SCRIPT_KAVORA=$tmp/refused.script setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run2.out" 2>&1 &
second=$!
for _ in $(seq 1200); do kill -0 "$second" 2> /dev/null || break; sleep 0.1; done
kill -0 "$second" 2> /dev/null && fail "two: the second run did not end"
grep -qF 'The program is already running.' "$b/run2.out" || fail "two: not refused: $(cat "$b/run2.out")"
[ "$(pgrep -s "$second" | wc -l)" = 0 ] || fail "two: the second run left processes"
sessions=("$b"/run-session.*)
[ ${#sessions[@]} = 1 ] && [ -f "${sessions[0]}/platform.ini" ] || fail "two: session folders [${sessions[*]}]"
[ "$(pgrep -s "$first" -x ecrsim | wc -l)" = 1 ] || fail "two: the first run's simulator is gone"
# The first session's own status exchange wrote its result before its
# communicator ended; the run below is refused while that one still runs.
for _ in $(seq 600); do pgrep -s "$first" -x communicator > /dev/null || break; sleep 0.1; done
pgrep -s "$first" -x communicator > /dev/null && fail "two: the first session's communicator did not end"
W="C:$(printf '%s' "$tmp/work" | tr / '\\')"
printf '1,1,1,1,%s\\MELTRIN.LOG\r\n/99-00/;%s\\status\r\n' "$W" "$W" > "$tmp/work/status.cmd"
KAVORA_PLATFORM_INI=${sessions[0]}/platform.ini timeout -s KILL 120 \
  "$b/stage/Communicator/communicator" /p "$W\\status.cmd" 2> "$tmp/work/status.err"
[ "$(tr -d '\r' 2> /dev/null < "$err")" = 151 ] || fail "two: the first session's status run: $(cat "$tmp/work/status.err")"
[ -s "$tmp/work/status.DAT" ] || fail "two: no status.DAT"
kavora=$(pgrep -P "$first" -x kavora)
[ -n "$kavora" ] || fail "two: the first kavora is gone"
kill -TERM "$first"   # as make passes a SIGTERM on: kavora ends, then the simulator
for _ in $(seq 600); do [ "$(pgrep -s "$first" | wc -l)" = 0 ] && break; sleep 0.1; done
[ "$(pgrep -s "$first" | wc -l)" = 0 ] || fail "two: processes left after SIGTERM"
[ -z "$(ls -d "$b"/run-session.* 2> /dev/null)" ] || fail "two: a session folder is left"
pkill -KILL -s "$first" 2> /dev/null

# COM1 mapped to a device that is gone (a simulator killed with SIGKILL
# leaves one): the run says so, naming the file and the key.
b=$tmp/gone
mkdir -p "$b"
cp -r "$KV_INSTALL_DIR" "$b/stage"
ln -s "$KV_TOOL_DIR" "$b/bin"
printf '[serial]\r\ncom1=/dev/pts/kv-gone\r\n' > "$b/platform.ini"
KAVORA_PLATFORM_INI=$b/platform.ini setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run.out" 2>&1 &
runner=$!
for _ in $(seq 600); do grep -q 'does not exist' "$b/run.out" && break; sleep 0.1; done
grep -qF "COM1 is mapped to /dev/pts/kv-gone, which does not exist: change or remove the key COM1 in the section [Serial] of $b/platform.ini" \
  "$b/run.out" || fail "gone: $(cat "$b/run.out")"
pkill -TERM -s "$runner" 2> /dev/null
wait "$runner" 2> /dev/null
pkill -KILL -s "$runner" 2> /dev/null
# make run's script killed with SIGKILL (no trap of its own runs): kavora and
# the simulator of that run end with it, and the next run removes the dead
# run's session folder.
running() {   # running <pid>: the process is there and has not ended
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
b=$tmp/killed
mkdir -p "$b"
cp -r "$KV_INSTALL_DIR" "$b/stage"
ln -s "$KV_TOOL_DIR" "$b/bin"
err=$b/stage/Communicator/error.txt
setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run1.out" 2>&1 &
runner=$!
for _ in $(seq 600); do [ -f "$err" ] && break; sleep 0.1; done
[ "$(tr -d '\r' 2> /dev/null < "$err")" = 151 ] || fail "killed: the run has no result 151: $(cat "$b/run1.out")"
kavora=$(pgrep -P "$runner" -x kavora)
sim=$(pgrep -P "$runner" -x ecrsim)
dead=$(ls -d "$b"/run-session.* 2> /dev/null)
[ -n "$kavora" ] && [ -n "$sim" ] && [ -n "$dead" ] || fail "killed: kavora [$kavora], simulator [$sim], session [$dead]"
kill -KILL "$runner"
wait "$runner" 2> /dev/null
left=1
for _ in $(seq 20); do
  if ! running "$kavora" && ! running "$sim"; then left=0; break; fi
  sleep 0.1
done
[ $left = 0 ] || fail "killed: 2 s after the kill, kavora [$kavora] or the simulator [$sim] still runs"
[ -d "$dead" ] || fail "killed: the dead run's session folder was already gone"
rm -f "$err"
setsid bash "$src/tools/run-kavora.sh" "$b" > "$b/run2.out" 2>&1 &
next=$!
for _ in $(seq 600); do [ -f "$err" ] && break; sleep 0.1; done
[ "$(tr -d '\r' 2> /dev/null < "$err")" = 151 ] || fail "killed: the next run has no result 151: $(cat "$b/run2.out")"
[ ! -e "$dead" ] || fail "killed: the next run left the dead run's session folder $dead"
[ "$(ls -d "$b"/run-session.* 2> /dev/null | wc -l)" = 1 ] || fail "killed: session folders [$(ls -d "$b"/run-session.*)]"
kill -TERM "$next"
wait "$next" 2> /dev/null
pkill -KILL -s "$runner" 2> /dev/null
pkill -KILL -s "$next" 2> /dev/null

[ $fails = 0 ] && echo ok
exit $((fails > 0))
