#!/usr/bin/env bash
# Times quillon-cli against the unpaced simulated unlocker:
#   1. write 3,300 records (each with a 32-byte authorization code) into group 1;
#   2. records 1: read that group back, 3,300 lock lines, about 255 KiB, as
#      much as the program's 262,144-byte reply buffer holds;
#   3. records 1 --export FILE: the same and the export file.
# Each is run RUNS times (default 3); the times are wall clock of the whole
# process (start, port search, clock synchronisation, transfer, exit).
# Usage: bench/quillon-cli/cli_bench.sh BUILD_BIN_DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"

bin=${1:?usage: cli_bench.sh BUILD_BIN_DIR [RUNS]}
runs=${2:-3}
count=3300

dir=$(mktemp -d /tmp/quillon-cli-bench-XXXXXX)
cleanup() {
    quillon_stop_sim
    rm -rf "$dir"
}
trap cleanup EXIT

quillon_start_sim "$dir/sim.out" "$bin/unlocker-sim" --link "$dir/COM3" --groups 1 --records 1
quillon_wait_for_port || exit 1
export VAULTIX_PORT_DIR=$dir

for ((i = 0; i < count; i++)); do
    printf '1,%016d,0,%d,0123456789ABCDEF0123456789ABCDEF\r\n' "$i" $((i % 2))
done >"$dir/import.txt"

# Runs the command RUNS times; prints the least, median and greatest wall time.
measure() {
    local label=$1
    shift
    local times=()
    for ((r = 0; r < runs; r++)); do
        local start end
        start=$(date +%s%N)
        "$@" >"$dir/out.txt" 2>"$dir/err.txt" || {
            echo "$label: failed (exit $?)" >&2
            cat "$dir/err.txt" >&2
            exit 1
        }
        end=$(date +%s%N)
        times+=("$(((end - start) / 1000000))")
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%-40s min %s, median %s, max %s ms (%d runs)\n' "$label" "$(head -1 <<<"$sorted")" \
        "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$(tail -1 <<<"$sorted")" "$runs"
}

cli=("$bin/quillon-cli" --quiet --log-dir "$dir")
measure "write 1 ($count records)" "${cli[@]}" write 1 "$dir/import.txt"
grep -q "$count/$count" "$dir/out.txt" || { echo "not every record accepted" >&2; exit 1; }
measure "records 1 ($count records)" "${cli[@]}" records 1
grep -q "$count 条记录" "$dir/out.txt" || { echo "the group did not come back whole" >&2; exit 1; }
measure "records 1 --export ($count records)" "${cli[@]}" records 1 --export "$dir/export.txt"
cmp -s "$dir/import.txt" "$dir/export.txt" ||
    { echo "the export differs from the import file" >&2; exit 1; }
measure "connect (port search, clock, version)" "${cli[@]}" connect
