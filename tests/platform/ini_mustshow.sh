#!/usr/bin/env bash
# INI reads, writes and WIN.INI through platcli, as a user of the tool sees them.
set -euo pipefail
CLI="$KV_TOOL_DIR/platcli"
T="$KV_TEST_TMP/ini-$$"
rm -rf "$T"; mkdir -p "$T/win" "$T/run"
chmod 700 "$T/run"
export KAVORA_PLATFORM_INI="$T/platform.ini"
printf '[Drives]\nC=/\n[Windows]\nFolder=%s/win\n[Runtime]\nFolder=%s/run\n' "$T" "$T" > "$KAVORA_PLATFORM_INI"
fails=0
check() {  # check <expected> <command...>
    local want="$1"; shift
    local got
    got="$("$@" 2>&1)" || true
    if [[ "$got" != "$want" ]]; then
        echo "FAIL: $*"; echo "  want: $want"; echo "  got:  $got"; fails=$((fails + 1))
    fi
}

# Reads
A200=$(printf 'A%.0s' {1..200})
printf '; c\r\n[Tax Table]\r\n  Key1 =  "  quoted  "  \r\nkey2=a;b ; not a comment\r\nKEY1=second\r\nLong=%s\r\nEmpty=\r\nNum = -12abc\r\nnovalue\r\n[ TAX TABLE ]\r\nkey3=x\r\n['"'"'Odd]Name] x\r\nk='"'"'single'"'"'\r\n' "$A200" > "$T/t.ini"
t="$T/t.ini"
check 'returned=10 value=[  quoted  ]' "$CLI" ini-get "$t" "TAX TABLE" key1 NULL 150
check 'returned=19 value=[a;b ; not a comment]' "$CLI" ini-get "$t" "tax table" KEY2 NULL 150
check "returned=149 value=[${A200:0:149}]" "$CLI" ini-get "$t" "Tax Table" Long NULL 150
check "returned=200 value=[$A200]" "$CLI" ini-get "$t" "Tax Table" Long NULL 1100
check 'returned=0 value=[]' "$CLI" ini-get "$t" "Tax Table" Empty NULL 150
check 'returned=4 value=[NULL]' "$CLI" ini-get "$t" "Tax Table" novalue NULL 150
check 'returned=4 value=[NULL]' "$CLI" ini-get "$t" "Tax Table" key3 NULL 150
check 'returned=6 value=[single]' "$CLI" ini-get "$t" "'Odd" k NULL 150
check 'returned=7 value=[MELTRIN]' "$CLI" ini-get "$t" "Tax Table" missing "MELTRIN " 150
check 'returned=30 value=[Key1\0key2\0KEY1\0Long\0Empty\0Num\0]' "$CLI" ini-get "$t" "Tax Table" - NULL 10000
check "returned=25 value=[Tax Table\\0TAX TABLE\\0'Odd\\0]" "$CLI" ini-get "$t" - - NULL 10000
check 'returned=4 value=[NULL]' "$CLI" ini-get "$T/missing.ini" "Tax Table" key1 NULL 150
check '-12' "$CLI" ini-int "$t" "Tax Table" Num 0
check '7' "$CLI" ini-int "$t" "Tax Table" Empty 7
check '0' "$CLI" ini-int "$t" "Tax Table" key2 7

# Writes: only the lines concerned change
K="$T/K.ini"
printf '; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir = C:\\o\\DATA\n\r\n[OTHER]\r\nx=1\r\n' > "$K"
check ok "$CLI" ini-set "$K" "system info" WORKDIR 'C:\n\DATA'
check ok "$CLI" ini-set "$K" "SYSTEM INFO" MTWORKDIR 'C:\n\TEMP'
check ok "$CLI" ini-set "$K" NEW k v
printf '; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir=C:\\n\\DATA\nMTWORKDIR=C:\\n\\TEMP\r\n\r\n[OTHER]\r\nx=1\r\n[NEW]\r\nk=v\r\n' > "$T/K.expected"
cmp "$K" "$T/K.expected" || { echo "FAIL: K.ini bytes"; od -c "$K"; fails=$((fails + 1)); }

# Windows' profile rules, each with its example
rule() {  # rule <name> <bytes before> <bytes after> <expected> <command...>  (the file is "$R")
    local name="$1" before="$2" after="$3" want="$4"; shift 4
    printf "$before" > "$R"
    check "$want" "$@"
    printf "$after" > "$R.expected"
    cmp -s "$R" "$R.expected" || { echo "FAIL: $name: file bytes"; od -c "$R"; fails=$((fails + 1)); }
}
R="$T/rule.ini"
rule 'bare CR' '[s]\rk=v\r' '[s]\rk=v\r' 'returned=1 value=[v]' "$CLI" ini-get "$R" s k NULL 150
rule 'first ]' '[sec]whoops]\r\nk=1\r\n' '[sec]whoops]\r\nk=1\r\n' 'returned=1 value=[1]' "$CLI" ini-get "$R" sec k NULL 150
rule 'no ]' '[SectionName   \r\nk=1\r\n' '[SectionName   \r\nk=1\r\n' 'returned=1 value=[1]' "$CLI" ini-get "$R" SectionName k NULL 150
rule 'tab argument' '[TestSection]\r\nk=1\r\n' '[TestSection]\r\nk=1\r\n' 'returned=4 value=[NULL]' "$CLI" ini-get "$R" $'\tTestSection' k NULL 150
rule 'int 2^32' '[s]\r\nn=4294967296\r\n' '[s]\r\nn=4294967296\r\n' '0' "$CLI" ini-int "$R" s n 7
rule 'int 2^32+1' '[s]\r\nn=4294967297\r\n' '[s]\r\nn=4294967297\r\n' '1' "$CLI" ini-int "$R" s n 7
# platcli prints the number signed: -1 is 4294967295 as the unsigned answer.
rule 'int -(2^32+1)' '[s]\r\nn=-4294967297\r\n' '[s]\r\nn=-4294967297\r\n' '-1' "$CLI" ini-int "$R" s n 7
rule 'replace last line' '[s]\r\nk=1' '[s]\r\nk=2\r\n' 'ok' "$CLI" ini-set "$R" s k 2
rule 'append section' '[a]\r\nx=1' '[a]\r\nx=1\r\n[b]\r\nk=v\r\n' 'ok' "$CLI" ini-set "$R" b k v
rule 'delete section' '[a]\r\nx=1\r\n; keep\r\ny=2\r\n[b]\r\nz=3\r\n' '; keep\r\n[b]\r\nz=3\r\n' 'ok' "$CLI" ini-set "$R" a - -
rule 'null section' '[a]\r\nx=1\r\n' '[a]\r\nx=1\r\n' 'error=2' "$CLI" ini-set "$R" - x 1

# Refused writes: exit 1, not a byte changed
cp "$K" "$T/K.before"
if "$CLI" ini-set "$K" OTHER x $'1\nINIDIR=C:\\e' >/dev/null; then echo "FAIL: forged line accepted"; fails=$((fails + 1)); fi
chmod a-w "$K"
if "$CLI" ini-set "$K" OTHER x 2 >/dev/null; then echo "FAIL: read-only file written"; fails=$((fails + 1)); fi
check 'error=5' "$CLI" ini-set "$K" OTHER x 2
cmp "$K" "$T/K.before" || { echo "FAIL: refused writes changed K.ini"; fails=$((fails + 1)); }
chmod u+w "$K"

# A writer and a reader on one file for 2 s: every read sees a written value
L="$T/loop.ini"
"$CLI" ini-set "$L" s v v0 >/dev/null
now_ms() { echo $(($(date +%s%N) / 1000000)); }
end=$(($(now_ms) + 2000))
( i=0; while (($(now_ms) < end)); do i=$((i + 1)); "$CLI" ini-set "$L" s v "v$i" >/dev/null || echo bad-set; done ) > "$T/writer.out" &
writer=$!
reads=0
while (($(now_ms) < end)); do
    got=$("$CLI" ini-get "$L" s v NULL 150)
    reads=$((reads + 1))
    if [[ ! "$got" =~ ^returned=[0-9]+\ value=\[v[0-9]+\]$ ]]; then echo "FAIL: read $got"; fails=$((fails + 1)); break; fi
done
wait "$writer"
if [[ -s "$T/writer.out" ]]; then echo "FAIL: writer: $(head -1 "$T/writer.out")"; fails=$((fails + 1)); fi
echo "concurrent reads: $reads"

# WIN.INI and the currency digits
printf '[intl]\r\niCurrDigits=3\r\n' > "$T/win/win.ini"
check 'returned=1 value=[3]' "$CLI" profile intl iCurrDigits
rm "$T/win/win.ini"
check 'returned=1 value=[2]' "$CLI" profile intl iCurrDigits
printf '[intl]\r\niCurrDigits=\r\n' > "$T/win/win.ini"
check 'returned=0 value=[]' "$CLI" profile intl iCurrDigits

rm -rf "$T"
if ((fails)); then echo "$fails check(s) failed"; exit 1; fi
echo "all INI checks passed"
