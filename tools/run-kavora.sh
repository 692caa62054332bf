#!/usr/bin/env bash
# run-kavora.sh <build folder>: starts the staged kavora (make run).
# kavora talks to the register as soon as its first window opens. When the
# platform settings in use map no COM1, the register simulator stands in on
# COM1 for this run: ecrsim on a pseudo-terminal over <build>/ecr-memory
# (seeded from tools/ecrsim/memory when missing), a copy of the settings with
# [Serial] COM1 and [ModemLines] COM1 added, ended once kavora has ended.
# REGISTER=none, or COM1 already mapped, starts kavora as it is.
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
stage=$build/stage
tools=$build/bin
settings=${KAVORA_PLATFORM_INI:-${XDG_CONFIG_HOME:-$HOME/.config}/kavora/platform.ini}

# [Serial] COM1 set in the settings file (names without regard to case).
com1_mapped() {
  [ -f "$1" ] || return 1
  awk 'BEGIN { IGNORECASE = 1 }
       /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t\r]*$/, "", s); sec = toupper(s); next }
       sec == "SERIAL" && /^[ \t]*COM1[ \t]*=/ { v = $0; sub(/^[^=]*=[ \t]*/, "", v); gsub(/[ \t\r]+$/, "", v);
                                                if (v != "") found = 1 }
       END { exit found ? 0 : 1 }' "$1"
}

if [ "${REGISTER:-}" = none ] || com1_mapped "$settings"; then
  cd "$stage" && exec ./kavora
fi

memory=$build/ecr-memory
if [ ! -d "$memory" ]; then
  cp -r "$here/ecrsim/memory" "$memory" || exit 1
fi
out=$build/ecrsim.out
"$tools/ecrsim" --memory "$memory" > "$out" 2> "$build/ecrsim.err" &
sim=$!
stop_sim() {
  kill -TERM "$sim" 2> /dev/null
  wait "$sim" 2> /dev/null
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

slave='' lines=''
for _ in $(seq 100); do
  read -r _ _ slave _ lines < <(grep -m1 '^ecrsim pty' "$out" 2> /dev/null) || true
  [ -n "$slave" ] && break
  kill -0 "$sim" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$slave" ]; then
  echo "run-kavora: the register simulator did not start:" >&2
  cat "$build/ecrsim.err" >&2
  exit 1
fi

ini=$build/stage-platform.ini
if [ -f "$settings" ]; then cp "$settings" "$ini"; else : > "$ini"; fi
"$tools/platcli" ini-set "$ini" Serial COM1 "$slave" > /dev/null &&
  "$tools/platcli" ini-set "$ini" ModemLines COM1 "file:$lines" > /dev/null || exit 1
echo "run-kavora: the register simulator is on COM1 ($slave)"
cd "$stage" && KAVORA_PLATFORM_INI=$ini ./kavora
