#!/usr/bin/env bash
# Makes docs/screenshot-windows.png: Quillon.exe installed by its installer
# into a throw-away wine prefix, started from Program Files in the operators'
# locale against the simulated unlocker on COM3 (the sample groups of
# scripts/sample-unlocker-state.sh), under Xvfb; the program saves its window
# once the first group's records are shown (screenshot mode, as a BMP file:
# the Windows wx has no PNG support), and this script turns it into a PNG.
# Usage: win/screenshot.sh [BUILD_DIR [win32|win64 [OUT.png]]]   (default
# build and win32, the program operators install; win64 takes the 64-bit
# twin, for machines that cannot run 32-bit programs; OUT.png defaults to
# docs/screenshot-windows.png. Needs BUILD_DIR/bin/unlocker-sim and
# BUILD_DIR/<twin>/bin/Quillon-*setup.exe). scripts/test.sh runs it in its
# package stage, so that it keeps working. The program gets 180 s to show
# its window; a program that never does fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build=$(realpath "${1:-build}")
twin=${2:-win32}
case "$twin" in
    win32) wine=/usr/lib/wine/wine ;;
    win64) wine=/usr/lib/wine/wine64 ;;
    *) echo "usage: win/screenshot.sh [BUILD_DIR [win32|win64 [OUT.png]]]" >&2; exit 2 ;;
esac
setup=$(ls "$build/$twin"/bin/Quillon-*setup.exe | head -n1)
out=$(realpath -m "${3:-docs/screenshot-windows.png}")

work=$(mktemp -d /tmp/quillon-winshot-XXXXXX)
cleanup() {
    quillon_stop_sim
    WINEPREFIX="$work/wine-prefix" wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/wine-prefix" WINEARCH=$twin WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;mountmgr.sys=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

DISPLAY="" "$wine" wineboot -i >/dev/null 2>&1
# No window manager under Xvfb: wine places and sizes its windows itself, so
# that the maximized window fills the screen.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w
find "$WINEPREFIX/dosdevices" -maxdepth 1 -type l -name 'com*' -delete
"$wine" "$setup" /S
# The wine session of the installer has no display: its desktop process would
# stay and serve the program too, which then gets no window at all ("no
# driver could be loaded") and waits for ever. The program starts a session
# of its own, on the display of xvfb-run.
wineserver -k 2>/dev/null || true
wineserver -w

scripts/sample-unlocker-state.sh "$work/state.txt"
quillon_start_sim "$work/sim.log" \
    "$build/bin/unlocker-sim" --link "$WINEPREFIX/dosdevices/com3" --state "$work/state.txt"
quillon_wait_for_port

if ! QUILLON_SCREENSHOT='C:\quillon-window.bmp' timeout 180 \
    xvfb-run -a -s "-screen 0 1280x800x24" "$wine" 'C:\Program Files\Quillon\Quillon.exe'; then
    echo "win/screenshot.sh: Quillon.exe did not save its window within 180 s" >&2
    exit 1
fi

python3 - "$WINEPREFIX/drive_c/quillon-window.bmp" "$out" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
assert bits in (24, 32), bits
step = bits // 8
stride = (width * step + 3) & ~3
rows = []
for y in range(abs(height)):
    src = y if height < 0 else abs(height) - 1 - y  # BMP rows are bottom-up
    line = data[offset + src * stride: offset + src * stride + width * step]
    rgb = bytearray()
    for x in range(width):
        b, g, r = line[x * step: x * step + 3]
        rgb += bytes((r, g, b))
    rows.append(b"\0" + bytes(rgb))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PY
echo "wrote $out"
