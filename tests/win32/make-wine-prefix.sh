#!/usr/bin/env bash
# Creates the throw-away 32-bit wine prefix of the Windows DLL tests, once per
# build directory: make-wine-prefix.sh PREFIX_DIR
# A prefix that is complete (stamp file present, same wine, same user) is kept.
set -euo pipefail

prefix=${1:?usage: make-wine-prefix.sh PREFIX_DIR}
case "$prefix" in
    /*/wine-prefix) ;;
    *) echo "refusing prefix path $prefix (must be an absolute path ending in /wine-prefix)" >&2; exit 2 ;;
esac

# Wine's own messages of the test run that follows start afresh.
: >"$(dirname "$prefix")/wine-messages.log"

stamp="$prefix/.quillon-prefix"
want="$(wine --version) uid=$(id -u)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "wine prefix $prefix: up to date"
    exit 0
fi

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

start=$(date +%s%N)
wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
# Wait until the prefix's wine server has written the registry and ended.
wineserver -w
# wineboot links com1.. to the machine's serial devices; the tests decide
# which ports exist.
find "$prefix/dosdevices" -maxdepth 1 -type l -name 'com*' -delete
echo "$want" >"$stamp"
end=$(date +%s%N)
echo "wine prefix $prefix: created in $(( (end - start) / 1000000 )) ms"
