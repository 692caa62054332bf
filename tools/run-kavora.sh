#!/usr/bin/env bash
# run-kavora.sh <build folder>: starts the staged kavora (make run).
# kavora talks to the register as soon as its first window opens. When the
# platform settings in use map no COM1, the register simulator stands in on
# COM1 for this run: ecrsim on a pseudo-terminal over <build>/ecr-memory
# (seeded from tools/ecrsim/memory when missing), with a copy of the settings
# that adds [Serial] COM1 and [ModemLines] COM1, ended once kavora has ended.
# The copy, the modem-lines file and the simulator belong to this run alone,
# so a second run (whose kavora is refused) leaves the first one working.
# REGISTER=none, or COM1 already mapped, starts kavora as it is.
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
stage=$build/stage
tools=$build/bin
settings=${KAVORA_PLATFORM_INI:-${XDG_CONFIG_HOME:-$HOME/.config}/kavora/platform.ini}

# The value of [Serial] COM1 in the settings file (names without regard to
# case); nothing when it is not set.
com1_value() {
  [ -f "$1" ] || return 0
  awk '/^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t\r]*$/, "", s); sec = toupper(s); next }
       sec == "SERIAL" && toupper($0) ~ /^[ \t]*COM1[ \t]*=/ && !done { v = $0; sub(/^[^=]*=[ \t]*/, "", v);
                                                                      gsub(/[ \t\r]+$/, "", v); done = 1 }
       END { if (v != "") print v }' "$1"
}

com1=$(com1_value "$settings")
if [ "${REGISTER:-}" = none ] || [ -n "$com1" ]; then
  # A COM1 left behind by a simulator that was killed names a
  # pseudo-terminal that is gone: every transfer would fail.
  if [ -n "$com1" ] && [ ! -e "$com1" ]; then
    echo "run-kavora: COM1 is mapped to $com1, which does not exist: change or remove the key COM1" \
      "in the section [Serial] of $settings (with no COM1, make run starts the register simulator)." >&2
  fi
  cd "$stage" && exec ./kavora
fi

memory=$build/ecr-memory
if [ ! -d "$memory" ]; then
  cp -r "$here/ecrsim/memory" "$memory" || exit 1
fi

# The start time of a running process (field 22 of /proc/<pid>/stat, counted
# after the last ")": the name may hold blanks); nothing once it has ended.
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  [ "$1" = Z ] || [ "$1" = X ] || echo "${20}"
}
self_start=$(start_time $$)
# kavora and the simulator end with this script, however it ends (a kill -9
# runs no trap): both follow it through the tie of plat::init.
tie=$$:$self_start

# Session folders of runs whose script is gone. A folder without an owner is
# left while it is new (its run is writing the owner) or a simulator still
# names it; without /proc nothing can be told, and nothing is removed.
for old in "$build"/run-session.*; do
  [ -n "$self_start" ] && [ -d "$old" ] || continue
  if [ -f "$old/owner" ]; then
    read -r opid ostart < "$old/owner" || true
    [ -n "${opid:-}" ] && [ -n "${ostart:-}" ] && [ "$(start_time "$opid")" = "$ostart" ] && continue
  else
    [ -n "$(find "$old" -maxdepth 0 -mmin -1)" ] && continue
    grep -qsF -- "$old/" /proc/[0-9]*/cmdline && continue
  fi
  rm -rf "$old"
done

session=$(mktemp -d "$build/run-session.XXXXXX") || exit 1
echo "$$ $self_start" > "$session/owner"
out=$session/ecrsim.out
KAVORA_STARTER=$tie "$tools/ecrsim" --memory "$memory" --lines "$session/lines" > "$out" 2> "$session/ecrsim.err" &
sim=$!
stop_sim() {
  kill -TERM "$sim" 2> /dev/null
  wait "$sim" 2> /dev/null
  rm -rf "$session"
}
trap stop_sim EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

slave='' lines=''
for _ in $(seq 100); do
  read -r _ _ slave _ lines < <(grep -m1 '^ecrsim pty' "$out" 2> /dev/null) || true
  [ -n "$slave" ] && break
  kill -0 "$sim" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$slave" ]; then
  echo "run-kavora: the register simulator did not start:" >&2
  cat "$session/ecrsim.err" >&2
  exit 1
fi

ini=$session/platform.ini
if [ -f "$settings" ]; then cp "$settings" "$ini"; else : > "$ini"; fi
"$tools/platcli" ini-set "$ini" Serial COM1 "$slave" > /dev/null &&
  "$tools/platcli" ini-set "$ini" ModemLines COM1 "file:$lines" > /dev/null || exit 1
echo "run-kavora: the register simulator is on COM1 ($slave)"
# kavora in the background, so that a SIGTERM to this script (make passes
# one on) or a Ctrl-C ends kavora first and then the simulator.
cd "$stage" || exit 1
KAVORA_STARTER=$tie KAVORA_PLATFORM_INI=$ini ./kavora &
kav=$!
end_kavora() {
  kill -TERM "$kav" 2> /dev/null
  wait "$kav" 2> /dev/null
  exit "$1"
}
trap 'end_kavora 130' INT
trap 'end_kavora 143' TERM
wait "$kav"
