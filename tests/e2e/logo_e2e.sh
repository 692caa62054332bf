#!/bin/bash
# The logo road end to end. glyphex as a child in the kavora mode: the
# picture converted through the real library and handed over in
# glyphex.ini. vestro: the real library's logo sent through the real
# communicator and engine to the register simulator, whose memory then
# holds the picture's dots; then with COM1 not mapped. Boxes, dialogs and
# windows are answered by each process's UI script.
set -u
T=${KV_TEST_TMP:?}
rm -rf "$T" && mkdir -p "$T"
FAILS=0
. "$(dirname "$0")/ecr_process.sh"
fail() { echo "FAIL [$CASE]: $*"; FAILS=$((FAILS + 1)); }

# setup <case> [folder]: the installation copied to C:\<folder> (KAVORA).
setup() {
    stop_ecr
    CASE=$1
    R=$T/$1
    mkdir -p "$R/root" "$R/run"
    chmod 700 "$R/run"
    cp -a "$KV_INSTALL_DIR" "$R/root/${2:-KAVORA}"
    P=$R/root/${2:-KAVORA}
    rm -f "$P/Communicator/error.txt"
    platform_ini
    export KAVORA_PLATFORM_INI=$R/platform.ini KAVORA_IPC_NAMESPACE=lg-$1-$$
    printf 'box OK\n' >"$R/vestro.script"
    export KAVORA_UI_SCRIPT_VESTRO=$R/vestro.script
}

start_ecr() {
    local mem=$R/mem
    mkdir -p "$mem"
    launch_ecr "$R" --memory "$mem" --trace "$R/trace" --tick-ms 20
    [ -n "$ECR_SLAVE" ] || fail "ecrsim did not start: $(cat "$R/ecr.err")"
    platform_ini "$(serial_ini)"
}

# convert: VESTRO.$$$ from shoplogo.bmp through the real library, as glyphex hands it over.
convert() {
    python3 - "$P/libimgorax.so" <<'PY' || fail "conversion failed"
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
f = lib.PictConvert
f.restype = ctypes.c_float
f.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_float, ctypes.c_char_p,
              ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]
r1, r2 = ctypes.c_int32(0), ctypes.c_int32(0)
d = f(b"C:\\KAVORA\\logo\\shoplogo.bmp", b"C:\\KAVORA\\VESTRO.$$$", 1, -1.0, b"C:\\KAVORA\\LogoK517V.ini",
      ctypes.byref(r1), ctypes.byref(r2))
sys.exit(0 if d <= 100 and r1.value == 0 else 1)
PY
}

run_vestro() {
    (cd "$P" && QT_QPA_PLATFORM=offscreen timeout -s KILL 180 ./vestro T) 2>"$R/vestro.err"
    local rc=$?
    [ $rc -eq 0 ] || fail "vestro exit $rc"
}

# The dots of shoplogo.bmp (colour 0 = black) as rows of 48 bytes, 360 bits used, in hex.
expected_hex() {
    python3 - "$P/logo/shoplogo.bmp" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
off = int.from_bytes(d[10:14], "little"); w = 360; h = 120; stride = 48
out = bytearray()
for y in range(h):
    row = d[off + (h - 1 - y) * stride: off + (h - y) * stride]
    o = bytearray(48)
    for x in range(w):
        if not (row[x // 8] >> (7 - x % 8)) & 1:
            o[x // 8] |= 0x80 >> (x % 8)
    out += o
sys.stdout.write(out.hex().upper())
PY
}

# glyphex <script lines...>: runs glyphex ChildSendUncndMT with that script.
run_glyphex() {
    printf '%s\n' "$@" >"$R/glyphex.script"
    cp "$KV_TOOL_DIR/fake_vestro" "$P/vestro"
    (cd "$R" && KAVORA_UI_SCRIPT_GLYPHEX=$R/glyphex.script FAKE_VESTRO_LOG=$R/vestro.log \
        QT_QPA_PLATFORM=offscreen timeout -s KILL 120 "$P/glyphex" ChildSendUncndMT) 2>"$R/glyphex.err"
    local rc=$?
    [ $rc -eq 0 ] || fail "glyphex exit $rc"
    grep -q 'ui-script: \(unexpected\|left over\)' "$R/glyphex.err" && fail "script: $(grep ui-script "$R/glyphex.err")"
}
meltrin() { grep -a '^meltrin=' "$P/glyphex.ini" | cut -d= -f2 | tr -d '\r'; }

setup handover KAV
run_glyphex 'form ImageMsgBox Command1_0' 'open C:\KAV\logo\shoplogo.bmp' 'form ImageWindow Command1_0'
[ "$(meltrin)" = "true" ] || fail "meltrin '$(meltrin)'"
[ -e "$P/VESTRO.\$\$\$" ] && fail "VESTRO.\$\$\$ left"
[ "$(stat -c %s "$P/Image.cnv" 2>/dev/null)" = 8192 ] || fail "Image.cnv size"
[ "$(stat -c %s "$P/Image.wrk" 2>/dev/null)" = 5760 ] || fail "Image.wrk size"
[ -e "$R/vestro.log" ] && fail "vestro was started"

setup handover-cancel KAV
run_glyphex 'form ImageMsgBox Command1_0' 'open C:\KAV\logo\shoplogo.bmp' 'form ImageWindow Command1_1'
[ "$(meltrin)" = "false" ] || fail "meltrin '$(meltrin)' after Cancel"

setup send
start_ecr
convert
run_vestro
stop_ecr
got_fds=$(tr -d '\r\n' <"$R/mem/E0.fds" 2>/dev/null)
[ "$got_fds" = "00E01680$(printf '0%.0s' $(seq 1 170))" ] || fail "E0.fds '$got_fds'"
got_dat=$(tr -d '\r\n' <"$R/mem/E0.dat" 2>/dev/null)
[ "${#got_dat}" -eq 11520 ] || fail "E0.dat has ${#got_dat} digits"
[ "$got_dat" = "$(expected_hex)" ] || fail "E0.dat differs from the picture's dots"
grep -q '^ui-script: box 64 \[.*\] The logo was sent to the register\.$' "$R/vestro.err" || fail "no success box: $(cat "$R/vestro.err")"
[ "$(grep -c '^ui-script: box' "$R/vestro.err")" -eq 1 ] || fail "more than one box"
ls "$P"/VESTRO_* >/dev/null 2>&1 && fail "VESTRO_* files left: $(ls "$P"/VESTRO_*)"

setup unmapped
convert
run_vestro
grep -q '^ui-script: box 16 \[.*\] The logo was not sent (message 71)\.$' "$R/vestro.err" || fail "no failure box: $(cat "$R/vestro.err")"

# Refusals: another tail, no logo data, the second logo image.
setup refusals
(cd "$P" && QT_QPA_PLATFORM=offscreen timeout -s KILL 60 ./vestro X) 2>"$R/usage.err" || fail "usage exit"
grep -q '^usage: vestro T$' "$R/usage.err" || fail "no usage line"
grep -q '^ui-script' "$R/usage.err" && fail "a box for a usage error"
printf 'not a logo' >"$P/VESTRO.\$\$\$"
run_vestro
grep -q '^ui-script: box 16 \[.*\] VESTRO.\$\$\$ holds no logo data\.$' "$R/vestro.err" || fail "no refusal box: $(grep ui-script "$R/vestro.err")"
ls "$P"/VESTRO_* >/dev/null 2>&1 && fail "VESTRO_* written for a refused logo"
[ -e "$P/MELTRIN.\$\$\$" ] && fail "MELTRIN.\$\$\$ written for a refused logo"
python3 - "$P/libimgorax.so" <<'PY' || fail "conversion for image 2 failed"
import ctypes, sys
f = ctypes.CDLL(sys.argv[1]).PictConvert
f.restype = ctypes.c_float
f.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_float, ctypes.c_char_p,
              ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]
r1, r2 = ctypes.c_int32(0), ctypes.c_int32(0)
d = f(b"C:\\KAVORA\\logo\\shoplogo.bmp", b"C:\\KAVORA\\VESTRO.$$$", 3, -1.0, b"C:\\KAVORA\\LogoK517V.ini",
      ctypes.byref(r1), ctypes.byref(r2))
sys.exit(0 if d <= 100 else 1)
PY
run_vestro
grep -q 'box .* The RQ-K517V has one logo image; nothing was sent\.$' "$R/vestro.err" || fail "no image-2 box"

stop_ecr
[ $FAILS -eq 0 ] && echo "logo e2e: all cases passed"
exit $FAILS
