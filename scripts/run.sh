#!/usr/bin/env bash
# Builds and runs Quillon.
#   - With no USB serial device (/dev/ttyACM*, /dev/ttyUSB*) attached, against
#     unlocker-sim with sample groups (scripts/sample-unlocker-state.sh: Chinese
#     labels, some invalid records, one group of 3,000 records) linked as COM3
#     of a temporary directory (VAULTIX_PORT_DIR).
#   - With one attached, against the default port table (the real unlocker).
#   - Without a display ($DISPLAY empty), under Xvfb in screenshot mode: the
#     program saves its window once the first group's records are listed,
#     the script prints the image's path and ends.
# QUILLON_SKIP_DEPS=1 skips the package check; QUILLON_USE_SIM=1 uses the
# simulated unlocker even when a device is attached; QUILLON_SCREENSHOT=<png>
# asks for screenshot mode with a display as well (see app/screenshot_mode.h);
# QUILLON_BUILD_DIR=<dir> builds there instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build="${QUILLON_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

[ "${QUILLON_SKIP_DEPS:-}" = "1" ] || scripts/install-deps.sh

# The default preset, without its warnings as errors: a new compiler's
# warning must not keep Quillon from running.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null
else
    cmake --preset default -B "$build" -DQUILLON_WERROR=OFF >/dev/null
fi
cmake --build "$build" -j2 --target Quillon vaultix unlocker-sim

shopt -s nullglob
devices=(/dev/ttyACM* /dev/ttyUSB*)
shopt -u nullglob

dir="$(mktemp -d "${TMPDIR:-/tmp}/quillon-run.XXXXXX")"
cleanup() {
    quillon_stop_sim
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ ${#devices[@]} -gt 0 ] && [ "${QUILLON_USE_SIM:-}" != "1" ]; then
    echo "run.sh: serial devices found (${devices[*]}); Quillon searches them for the unlocker"
    unset VAULTIX_PORT_DIR
else
    mkdir "$dir/ports"
    scripts/sample-unlocker-state.sh "$dir/state.txt"
    quillon_start_sim "$dir/sim.out" \
        "$build"/bin/unlocker-sim --link "$dir/ports/COM3" --state "$dir/state.txt"
    quillon_wait_for_port || exit 1
    echo "run.sh: no serial device attached; $(head -n 1 "$dir/sim.out")"
    export VAULTIX_PORT_DIR="$dir/ports"
fi

if [ -n "${DISPLAY:-}" ] && [ -z "${QUILLON_SCREENSHOT:-}" ]; then
    "$build"/bin/Quillon
    exit 0
fi

shot="${QUILLON_SCREENSHOT:-$build/quillon-screenshot.png}"
case "$shot" in /*) ;; *) shot="$PWD/$shot" ;; esac
rm -f "$shot"
status=0
if [ -n "${DISPLAY:-}" ]; then
    QUILLON_SCREENSHOT="$shot" "$build"/bin/Quillon || status=$?
else
    QUILLON_SCREENSHOT="$shot" xvfb-run -a -s "-screen 0 1280x800x24" \
        env GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$build"/bin/Quillon || status=$?
fi
if [ ! -s "$shot" ]; then
    echo "run.sh: Quillon saved no screenshot (exit code $status)" >&2
    exit 1
fi
echo "run.sh: screenshot of the main window: $shot"
exit "$status"
