#!/usr/bin/env bash
# Creates the throw-away wine prefix of one twin of the Windows tests, once
# per build directory:
#   make-wine-prefix.sh PREFIX_DIR WINE_LOADER win32|win64
# A prefix that is complete (stamp file present, same wine, same user) is
# kept. Where the loader cannot run at all (a kernel without 32-bit support
# gives "Exec format error"), says why on one line and exits 77, which CTest
# reports as skipped.
set -euo pipefail

prefix=${1:?usage: make-wine-prefix.sh PREFIX_DIR WINE_LOADER win32|win64}
loader=${2:?usage: make-wine-prefix.sh PREFIX_DIR WINE_LOADER win32|win64}
arch=${3:?usage: make-wine-prefix.sh PREFIX_DIR WINE_LOADER win32|win64}
case "$prefix" in
    /*/wine-prefix) ;;
    *) echo "refusing prefix path $prefix (must be an absolute path ending in /wine-prefix)" >&2; exit 2 ;;
esac
case "$arch" in
    win32 | win64) ;;
    *) echo "unknown wine architecture $arch" >&2; exit 2 ;;
esac

if ! version=$("$loader" --version 2>&1); then
    echo "skipped: $arch: $loader cannot run on this machine: ${version//$'\n'/ }"
    exit 77
fi

# Wine's own messages of the test run that follows start afresh.
: >"$(dirname "$prefix")/wine-messages.log"

stamp="$prefix/.quillon-prefix"
want="$version $arch uid=$(id -u)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "wine prefix $prefix: up to date"
    exit 0
fi

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

start=$(date +%s%N)
# A 64-bit prefix on a machine that cannot run 32-bit programs: wineboot's
# 32-bit part fails, and it may say so in its status although the 64-bit
# prefix is complete. The registry files tell.
status=0
"$loader" wineboot -i >"$prefix.log" 2>&1 || status=$?
# Wait until the prefix's wine server has written the registry and ended.
wineserver -w
if [ ! -f "$prefix/system.reg" ] || [ ! -d "$prefix/dosdevices" ]; then
    cat "$prefix.log" >&2
    echo "wineboot (status $status) left no complete prefix in $prefix" >&2
    exit 1
fi
[ "$status" -eq 0 ] || echo "wineboot ended with status $status; the prefix is complete"
# wineboot links com1.. to the machine's serial devices; the tests decide
# which ports exist.
find "$prefix/dosdevices" -maxdepth 1 -type l -name 'com*' -delete
echo "$want" >"$stamp"
end=$(date +%s%N)
echo "wine prefix $prefix: created in $(( (end - start) / 1000000 )) ms"
