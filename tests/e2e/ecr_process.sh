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
