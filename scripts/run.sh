#!/usr/bin/env bash
# Builds the link library, the simulated unlocker and the demo client, then
# runs the demo:
#   - with no USB serial device (/dev/ttyACM*, /dev/ttyUSB*) attached, against
#     unlocker-sim with sample groups, linked at COM3 of a temporary directory
#     (VAULTIX_PORT_DIR);
#   - with one attached, against the default port table. The demo then only
#     reads (--read-only) unless QUILLON_DEMO_WRITE=1 asks it to write two demo
#     records into the real unlocker's first group.
# Set QUILLON_SKIP_DEPS=1 to skip the package check.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${QUILLON_SKIP_DEPS:-}" = "1" ] || scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target vaultix unlocker-sim vaultix-demo

shopt -s nullglob
devices=(/dev/ttyACM* /dev/ttyUSB*)
shopt -u nullglob

if [ ${#devices[@]} -gt 0 ]; then
    echo "run.sh: serial devices found (${devices[*]}); running the demo against them"
    if [ "${QUILLON_DEMO_WRITE:-}" = "1" ]; then
        exec build/bin/vaultix-demo
    fi
    exec build/bin/vaultix-demo --read-only
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/vaultix-run.XXXXXX")"
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

build/bin/unlocker-sim --link "$dir/COM3" --groups 3 --records 8 >"$dir/sim.out" &
sim_pid=$!

# The simulator prints one line once it serves the port.
for _ in $(seq 1 100); do
    if [ -s "$dir/sim.out" ]; then
        break
    fi
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "run.sh: unlocker-sim did not start" >&2
        exit 1
    fi
    sleep 0.05
done
if [ ! -s "$dir/sim.out" ]; then
    echo "run.sh: unlocker-sim did not report its port within 5 s" >&2
    exit 1
fi
echo "run.sh: no serial device attached; $(head -n 1 "$dir/sim.out")"

VAULTIX_PORT_DIR="$dir" build/bin/vaultix-demo
