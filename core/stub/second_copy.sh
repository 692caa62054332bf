#!/usr/bin/env bash
# A second kavora tells the user and leaves the running one alone.
set -euo pipefail
kavora="$KV_INSTALL_DIR/kavora"
# a private runtime folder, so a kavora started by hand cannot interfere
mkdir -p "$KV_TEST_TMP"
printf '[Runtime]\nFolder=%s/run\n' "$KV_TEST_TMP" >"$KAVORA_PLATFORM_INI"
"$kavora" >/dev/null 2>&1 &
first=$!
trap 'kill "$first" 2>/dev/null; wait "$first" 2>/dev/null || true' EXIT
# wait until the first copy holds its lock
for _ in $(seq 400); do
    kill -0 "$first" 2>/dev/null || { echo "the first copy ended"; exit 1; }
    ls -l "/proc/$first/fd" 2>/dev/null | grep -q 'instance-kavora.lock' && break
    sleep 0.05
done
set +e
err=$(timeout 60 "$kavora" 2>&1 >/dev/null); rc=$?
set -e
[[ "$err" == "kavora: another copy is running" && $rc == 0 ]] || { echo "got rc=$rc: $err"; exit 1; }
kill -0 "$first" || { echo "the first copy ended"; exit 1; }
echo ok
