#!/usr/bin/env bash
# Runs one Windows console program of the tests in a twin's wine prefix:
#   run-under-wine.sh PREFIX_DIR WINE_LOADER PROGRAM.exe [ARGS...]
# Where the loader cannot run at all, says why on one line and exits 77,
# which CTest reports as skipped.
set -euo pipefail
prefix=${1:?usage: run-under-wine.sh PREFIX_DIR WINE_LOADER PROGRAM.exe [ARGS...]}
loader=${2:?usage: run-under-wine.sh PREFIX_DIR WINE_LOADER PROGRAM.exe [ARGS...]}
shift 2
if ! version=$("$loader" --version 2>&1); then
    echo "skipped: $loader cannot run on this machine: ${version//$'\n'/ }"
    exit 77
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;mountmgr.sys=d"
exec "$loader" "$@"
