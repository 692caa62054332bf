#!/usr/bin/env bash
# Paths and wildcards through platcli, as a user of the tool sees them.
set -euo pipefail
cli="$KV_TOOL_DIR/platcli"
T="$KV_TEST_TMP/files"
rm -rf "$T"
mkdir -p "$T"
T=$(cd "$T" && pwd)
ini="$T/platform.ini"
export KAVORA_PLATFORM_INI="$ini"
WT="C:${T//\//\\}"   # Windows form of $T with C: = /
failures=0

check() {  # check <expected output> <command...>
    local want="$1" got
    shift
    got=$("$cli" "$@" 2>&1) || true
    if [[ "$got" != "$want" ]]; then
        printf 'FAIL: platcli %s\n  want: %q\n  got:  %q\n' "$*" "$want" "$got"
        failures=$((failures + 1))
    fi
}

# Paths
printf '[Drives]\r\nD=%s/d\r\n' "$T" > "$ini"
mkdir -p "$T/Sub" "$T/d/b"
: > "$T/Sub/Kavrsys.ini"
check "$T/Sub/Kavrsys.ini" native "$WT\\SUB\\KAVRSYS.INI"
check "$T/Sub/New.TXT" native "$WT\\sub\\New.TXT" --create
check "error=3" native "$WT\\no\\a.txt" --create
check "$T/d/b/c.txt" native 'd:\a\..\b\.\c.txt ' --create
check 'D:\b' windows "$T/d/b"

# Wildcards
mkdir -p "$T/w/s.dat"
for f in a.DAT b.dat c.data CsrSal CsrSal.001 CsrSal.DAT .h.dat README; do : > "$T/w/$f"; done
check $'a.DAT\nb.dat\nCsrSal.DAT' dir "$WT\\w\\*.dat"
check $'CsrSal\nCsrSal.001\nCsrSal.DAT' dir "$WT\\w\\CsrSal.*"
check $'a.DAT\nb.dat\nc.data\nCsrSal\nCsrSal.001\nCsrSal.DAT\nREADME\ns.dat' dir "$WT\\w\\*.*" --dirs
check "matched=3 deleted=3" kill "$WT\\w\\*.dat"
left=$(cd "$T/w" && ls -A | LC_ALL=C sort | tr '\n' ' ')
if [[ "$left" != ".h.dat CsrSal CsrSal.001 README c.data s.dat " ]]; then
    echo "FAIL: left after kill: $left"
    failures=$((failures + 1))
fi
[[ -d "$T/w/s.dat" ]] || { echo "FAIL: folder s.dat gone"; failures=$((failures + 1)); }

rm -rf "$T"
if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
