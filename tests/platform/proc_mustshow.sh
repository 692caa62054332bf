#!/usr/bin/env bash
# End-to-end checks of platcli's process, instance and code-page commands.
set -euo pipefail

cli="$KV_TOOL_DIR/platcli"
# a private runtime folder, so a kavora started by hand cannot interfere
mkdir -p "$KV_TEST_TMP"
printf '[Runtime]\nFolder=%s/run\n' "$KV_TEST_TMP" >"$KAVORA_PLATFORM_INI"
T="$KV_TEST_TMP/proc"
rm -rf "$T"
mkdir -p "$T/p q" "$T/path" "$T/bin" "$T/alone"
W="C:${T//\//\\}"
cp "$KV_TOOL_DIR/tailecho" "$T/p q/QUASTRAN"
Q="$W\\p q\\QUASTRAN.exe"
failures=0

expect() {  # expect <what> <actual> <wanted>
    if [[ "$2" == "$3" ]]; then
        echo "ok   $1"
    else
        echo "FAIL $1"
        echo "  got:    $(printf '%q' "$2")"
        echo "  wanted: $(printf '%q' "$3")"
        failures=$((failures + 1))
    fi
}
ms() { date +%s%3N; }

# --- raw tail, no shell
out=$(TAILECHO_OUT="$T/o" "$cli" start hide "$Q /r C:\\k d\\Kavrsys.ini Employee Sales;\$(id)" --wait)
expect "unquoted start" "$out" "exit=0"
expect "tail verbatim" "$(od -An -c "$T/o" | tr -s ' \n' ' ')" \
    "$(printf 'tail=[/r C:\\k d\\Kavrsys.ini Employee Sales;$(id)]\r\nshow=hide\r\n' | od -An -c | tr -s ' \n' ' ')"
out=$(TAILECHO_OUT="$T/o" "$cli" start show "\"$Q\"  x  y " --wait)
expect "quoted start" "$out" "exit=0"
expect "quoted tail" "$(cat "$T/o")" "$(printf 'tail=[ x  y ]\r\nshow=show\r')"

# bare names: only from the caller's own folder
cp "$KV_TOOL_DIR/tailecho" "$T/path/tailecho"
cp "$cli" "$T/alone/"
set +e
out=$(cd "$T/path" && PATH="$T/path:$PATH" "$T/alone/platcli" start hide 'tailecho exit=7'); rc=$?
set -e
expect "bare name on PATH / in cwd" "$out rc=$rc" "error=2 rc=1"
cp "$cli" "$KV_TOOL_DIR/tailecho" "$T/bin/"
expect "bare name beside the caller" "$("$T/bin/platcli" start hide 'tailecho exit=7' --wait)" "exit=7"

# --- exit codes while polling
out=$("$cli" poll 100 hide "$Q sleep=350 exit=7")
expect "259 at least three times" "$(grep -c '^code=259$' <<<"$out" | awk '{print ($1 >= 3) ? "yes" : $1}')" "yes"
expect "then the exit code" "$(tail -n1 <<<"$out")" "code=7"
t0=$(ms)
out=$("$cli" poll 100 hide "$Q sleep=60000" --terminate-after 250 --code 5)
t1=$(ms)
expect "terminate code" "$(tail -n1 <<<"$out")" "code=5"
# Well under a second on an idle machine; the bound only has to stay well below
# the 60 s sleep, so a busy machine cannot fail it.
expect "terminated early" "$(( t1 - t0 < 30000 ))" "1"

# --- single instance
# Held far longer than the test needs: the holder must still be there when
# it is killed, however slow the machine.
"$cli" instance kavora 120 >"$T/holder.out" &
holder=$!
for _ in $(seq 200); do grep -q acquired "$T/holder.out" 2>/dev/null && break; sleep 0.05; done
set +e
out=$("$cli" instance kavora 0); rc=$?
set -e
expect "second copy" "$out rc=$rc" "already-running rc=1"
expect "other program" "$("$cli" instance glyphex 0)" "acquired"
kill -9 "$holder"
wait "$holder" 2>/dev/null || true
expect "after the holder was killed" "$("$cli" instance kavora 0)" "acquired"
t0=$(ms)
"$cli" instance kavora 0 --then-start "$Q sleep=60000" >/dev/null 2>&1
t1=$(ms)
expect "holder with a child exits at once" "$(( t1 - t0 < 30000 ))" "1"
expect "child does not inherit the lock" "$("$cli" instance kavora 0)" "acquired"

# --- code page 1252
expect "to-utf8" "$(printf '\x80\x81\x8d\xe9\x9f' | "$cli" ansi to-utf8 | od -An -tx1 | xargs)" \
    "e2 82 ac c2 81 c2 8d c3 a9 c5 b8"
set +e
printf 'A\xce\xa9\xe2\x82\xac' | "$cli" ansi from-utf8 >"$T/a"; rc=$?
set -e
expect "from-utf8" "$(od -An -tx1 "$T/a" | xargs) rc=$rc" "41 3f 80 rc=3"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
