#!/usr/bin/env bash
# A second kavora tells the user and leaves the running one alone.
set -euo pipefail
kavora="$KV_INSTALL_DIR/kavora"
# a private runtime folder, so a kavora started by hand cannot interfere
mkdir -p "$KV_TEST_TMP"
printf '[Runtime]\nFolder=%s/run\n' "$KV_TEST_TMP" >"$KAVORA_PLATFORM_INI"
"$kavora" >/dev/null 2>&1 &
first=$!
trap 'kill "$first" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    set +e
    err=$("$kavora" 2>&1 >/dev/null); rc=$?
    set -e
    if [[ "$err" == *"another copy is running"* ]]; then
        [[ "$err" == "kavora: another copy is running" && $rc == 0 ]] || { echo "got rc=$rc: $err"; exit 1; }
        kill -0 "$first" || { echo "the first copy ended"; exit 1; }
        echo ok
        exit 0
    fi
    sleep 0.05
done
echo "the second copy never saw the first"
exit 1
