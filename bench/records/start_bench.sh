#!/usr/bin/env bash
# Times the program's start until the first group is shown: Quillon started
# against the unpaced simulator (the sample groups of
# scripts/sample-unlocker-state.sh, 24 records in group 1) linked as COM3, in
# screenshot mode, which saves the window 0.7 s after the start-up connect
# listed the first group's records and ends. Prints each run's time from the
# start to the end and the same less that 0.7 s delay. Needs a display; the
# X server is started once, outside the times:
#   xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
#       bench/records/start_bench.sh BUILD_BIN_DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"

bin=${1:?usage: start_bench.sh BUILD_BIN_DIR [RUNS]}
runs=${2:-3}
screenshot_delay_ms=700 # kScreenshotDelayMs in app/main_frame.cpp

dir=$(mktemp -d /tmp/quillon-start-bench-XXXXXX)
cleanup() {
    quillon_stop_sim
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir "$dir/ports" "$dir/home"
"$(dirname "$0")/../../scripts/sample-unlocker-state.sh" "$dir/state.txt"
quillon_start_sim "$dir/sim.out" \
    "$bin/unlocker-sim" --link "$dir/ports/COM3" --state "$dir/state.txt"
quillon_wait_for_port || exit 1
export VAULTIX_PORT_DIR=$dir/ports
# A home of its own: the program's settings, log and single-instance lock.
export HOME=$dir/home XDG_DATA_HOME=$dir/home/.local/share XDG_CONFIG_HOME=$dir/home/.config

for ((r = 1; r <= runs; r++)); do
    rm -f "$dir/shot.png"
    start=$(date +%s%N)
    QUILLON_SCREENSHOT="$dir/shot.png" "$bin/Quillon" 2>"$dir/err.txt" || {
        echo "run $r: Quillon failed (exit $?)" >&2
        cat "$dir/err.txt" >&2
        exit 1
    }
    end=$(date +%s%N)
    [ -s "$dir/shot.png" ] || { echo "run $r: no screenshot saved" >&2; exit 1; }
    total=$(((end - start) / 1000000))
    printf 'run %d: %d ms start to end, %d ms to the first group shown\n' "$r" "$total" \
        $((total - screenshot_delay_ms))
done
