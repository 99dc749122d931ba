#!/usr/bin/env bash
# Checks the layers of the sources (run by CTest as layers_hold):
#   check-layers.sh PURE_FILE_LIST SOURCE_DIR
# 1. No file of a pure library (the list: one path a line) includes a wx
#    header.
# 2. No file of a pure library outside ui/ includes a file of ui/: the cores
#    answer in their own terms (valid or not), the views map that to colours.
# 3. No file outside app/ (the tests and benchmarks aside)
#    includes a file of app/: the views, widgets, cores and tools sit below
#    the frame and the application.
# Prints every offending line and exits 1 when there is one.
set -uo pipefail
list=${1:?usage: check-layers.sh PURE_FILE_LIST SOURCE_DIR}
src=${2:?usage: check-layers.sh PURE_FILE_LIST SOURCE_DIR}
failed=0

wx=$(xargs -r grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<wx/' <"$list")
if [ -n "$wx" ]; then
    echo "A pure library includes a wx header:"
    echo "$wx"
    failed=1
fi

ui=$(grep -v '/ui/' "$list" | xargs -r grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ui/')
if [ -n "$ui" ]; then
    echo "A core file includes a file of ui/:"
    echo "$ui"
    failed=1
fi

cd "$src" || exit 1
up=$(grep -rHn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/' \
    --include='*.cpp' --include='*.h' . |
    grep -v -E '^\./(app|tests|bench|build[^/]*)/')
if [ -n "$up" ]; then
    echo "A file below the program's shell includes a file of app/:"
    echo "$up"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "layers hold: $(wc -l <"$list") pure files, no core file includes ui/, no include of app/ below it"
exit "$failed"
