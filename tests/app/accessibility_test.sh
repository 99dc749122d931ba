#!/usr/bin/env bash
# Starts the real Quillon against a simulated unlocker (COM3 of a private
# port directory) in a private D-Bus session, so that GTK's accessibility
# bridge talks to a private AT-SPI bus, and reads the accessibility tree the
# way a screen reader does (accessibility_tree.py).
#   accessibility_test.sh BIN_DIR      (run under xvfb-run)
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$0" "$@"
fi
. "$here/../../scripts/lib.sh"

work=$(mktemp -d)
quillon_pid=""
cleanup() {
    [ -n "$quillon_pid" ] && kill "$quillon_pid" 2>/dev/null && wait "$quillon_pid" 2>/dev/null
    quillon_stop_sim
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/ports" "$work/home"
quillon_start_sim "$work/sim.out" "$bin/unlocker-sim" --link "$work/ports/COM3" \
    --battery 85 --version V2.1
quillon_wait_for_port || exit 1

unset NO_AT_BRIDGE
export GTK_A11Y=atk
HOME="$work/home" VAULTIX_PORT_DIR="$work/ports" GDK_BACKEND=x11 "$bin/Quillon" \
    >"$work/quillon.out" 2>&1 &
quillon_pid=$!

/usr/bin/python3 "$here/accessibility_tree.py" 30
status=$?
[ $status -ne 0 ] && cat "$work/quillon.out"
exit $status
