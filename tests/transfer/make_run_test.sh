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
[ $fails = 0 ] && echo ok
exit $((fails > 0))
