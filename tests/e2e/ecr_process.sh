# Sourced by the end-to-end scripts that run ecrsim in the background:
# ECR_PID is its process; stop_ecr ends it with SIGTERM, so that it writes
# its memory and trace, and runs on exit too.
ECR_PID=""

stop_ecr() {
    if [ -n "$ECR_PID" ]; then
        kill -TERM "$ECR_PID" 2>/dev/null
        wait "$ECR_PID" 2>/dev/null
        ECR_PID=""
    fi
}
trap stop_ecr EXIT

# launch_ecr <folder> <ecrsim options...>: starts ecrsim (ECR_PID), its
# output in <folder>/ecr.out and ecr.err, and waits for its pty line:
# ECR_SLAVE is the pty's slave, ECR_LINES its modem lines file, both empty
# when it did not start.
launch_ecr() {
    local dir=$1
    shift
    "$KV_TOOL_DIR/ecrsim" "$@" >"$dir/ecr.out" 2>"$dir/ecr.err" &
    ECR_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$dir/ecr.out" ] && break
        sleep 0.05
    done
    ECR_SLAVE=$(awk '/^ecrsim pty/ {print $3}' "$dir/ecr.out")
    ECR_LINES=$(awk '/^ecrsim pty/ {print $5}' "$dir/ecr.out")
}

# platform_ini [extra lines]: the case's settings file $R/platform.ini, with
# drive C: at $R/root and the runtime folder $R/run.
platform_ini() {
    printf '[Drives]\r\nC=%s\r\n[Runtime]\r\nFolder=%s\r\n[Windows]\r\nFolder=%s\r\n%s' \
        "$R/root" "$R/run" "$R/root" "${1:-}" >"$R/platform.ini"
}

# serial_ini: the [Serial] and [ModemLines] lines of COM1 on the launched ecrsim.
serial_ini() { printf '[Serial]\r\nCOM1=%s\r\n[ModemLines]\r\nCOM1=file:%s\r\n' "$ECR_SLAVE" "$ECR_LINES"; }
