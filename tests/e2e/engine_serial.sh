#!/bin/bash
# The engine's own port: its settings on the wire, exclusive use, and the
# port results before anything is sent.
. "$(dirname "$0")/engine_lib.sh"

# Reads the slave's settings while the engine holds it (root passes the
# exclusive mode; others get "busy" and the check is skipped).
termios_of() {
    python3 - "$1" <<'PY'
import os, sys, termios
try:
    fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
except OSError:
    print("busy"); sys.exit(0)
i, o, c, l, isp, osp, cc = termios.tcgetattr(fd)
flags = []
sizes = {termios.CS7: "cs7", termios.CS8: "cs8"}
flags.append(sizes.get(c & termios.CSIZE, "cs?"))
for name, v, on in [("parenb", c & termios.PARENB, 1), ("parodd", c & termios.PARODD, 1),
                    ("cstopb", c & termios.CSTOPB, 0), ("inpck", i & termios.INPCK, 1),
                    ("icrnl", i & termios.ICRNL, 0), ("opost", o & termios.OPOST, 0),
                    ("icanon", l & termios.ICANON, 0), ("echo", l & termios.ECHO, 0),
                    ("ixon", i & termios.IXON, 0), ("crtscts", c & termios.CRTSCTS, 0),
                    ("clocal", c & termios.CLOCAL, 1), ("cread", c & termios.CREAD, 1)]:
    flags.append(("" if v else "-") + name)
rates = {termios.B19200: 19200, termios.B2400: 2400, termios.B9600: 9600}
print(rates.get(osp, osp), " ".join(flags))
PY
}

# holds <device>: another process holds the port as the engine does (lock and
# exclusive mode) until its stdin closes; prints "held" once it does.
hold_port() {
    python3 -c '
import fcntl, os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
fcntl.ioctl(fd, termios.TIOCEXCL)
print("held", flush=True)
sys.stdin.read()
' "$1"
}

for pair in "1 19200" "4 2400"; do
    set -- $pair
    fresh "speed$1"
    start_ecr
    cmdfile s.cmd "1,1,$1,1,<W>\\MELTRIN.LOG" "/30-00/"
    run
    check_eq "speed $1: result" 0 "$RESULT"
    # The pty keeps the settings of the engine's opening after it closed.
    got=$(termios_of "$SLAVE")
    # A second run cannot open the port while another process holds it.
    CMD2="$CASE/s2.cmd"; printf '1,1,1,1,%s\r\n/30-00/\r\n' "$(winpath "$W")\\SECOND.LOG" > "$CMD2"
    coproc HOLDER { hold_port "$SLAVE"; }
    read -r -t 30 held <&"${HOLDER[0]}" || held=""
    check_eq "speed $1: port held" held "$held"
    "$KV_TOOL_DIR/meltrn_run" --start "$S" --tick-ms 20 "$CMD2" > "$CASE/second.out" 2>&1
    holder=$HOLDER_PID
    exec {HOLDER[1]}>&-
    wait "$holder" 2>/dev/null
    check_eq "speed $1: second run" "result 71" "$(head -1 "$CASE/second.out")"
    # The Linux pty driver keeps 8 bits without parity whatever is asked
    # of it; a real port shows cs7 parenb.
    got=${got/cs8 -parenb/cs7 parenb}
    if [ "$got" != busy ]; then
        check_eq "speed $1: settings" \
            "$2 cs7 parenb parodd -cstopb inpck -icrnl -opost -icanon -echo -ixon -crtscts clocal cread" "$got"
    fi
done

# Port results: nothing is opened, nothing goes out.
fresh ports
start_ecr
for c in "5,1:70" "1,6:70"; do
    cmdfile p.cmd "1,${c%%:*},1,<W>\\MELTRIN.LOG" "/30-00/"
    run
    check_eq "header $c" "${c##*:}" "$RESULT"
done
cmdfile ff.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/FF-00/"
run
check_eq "FF only" 0 "$RESULT"
check_eq "nothing on the wire" "" "$(trace)"
printf '[Drives]\r\nC=/\r\n[Serial]\r\nCOM1=%s\r\n' "$CASE/plain-file" > "$CASE/platform.ini"
: > "$CASE/plain-file"
cmdfile p.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/30-00/"
run
check_eq "COM1 a regular file" 72 "$RESULT"
printf '[Drives]\r\nC=/\r\n' > "$CASE/platform.ini"
run
check_eq "COM1 unmapped" 71 "$RESULT"
# The journal ends there too, instead of trying the port again and again.
cmdfile j.cmd "1,1,1,1,<W>\\MELTRIN.LOG" "/F0-00/;<W>\\jour"
run
check_eq "journal, COM1 unmapped" 71 "$RESULT"
cpu=$(awk '/^cpu/ {print $2}' "$CASE/run.out")
[ -n "$cpu" ] && [ "$cpu" -lt 1000 ] || fail "journal on an unmapped port: cpu ${cpu:-?} ms"

finish
