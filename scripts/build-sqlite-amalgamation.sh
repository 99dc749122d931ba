#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c and sqlite3.h, the one-file form
# of the library that the Windows builds compile in) from Debian's source
# package, once, into a cache folder outside the source tree, and prints that
# folder on standard output. The amalgamation is plain C for every host, so
# both Windows twins share it.
#
#   build-sqlite-amalgamation.sh [--cached]
#
# The cache folder is keyed by the source version; a later run prints it at
# once. With --cached it only prints the folder when it is already there
# (status 1 and no output otherwise), and installs and builds nothing.
#   QUILLON_WX_CACHE   parent of the cache folders (default /var/cache/quillon)
# Progress goes to standard error; the build log to <cache>/build.log.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
only_cached=false
while [ $# -gt 0 ]; do
    case "$1" in
        --cached) only_cached=true ;;
        *) echo "build-sqlite-amalgamation: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

source_package=sqlite3
source_version=3.40.1-2+deb12u2
cache_parent=${QUILLON_WX_CACHE:-/var/cache/quillon}
key=$(printf '%s\n' "$source_package=$source_version" | sha256sum | cut -c1-16)
folder=$cache_parent/sqlite-amalgamation-$key

log() { echo "build-sqlite-amalgamation: $*" >&2; }

if [ -f "$folder/.complete" ]; then
    echo "$folder"
    exit 0
fi
$only_cached && exit 1

# tclsh runs the generator of the amalgamation.
quillon_ensure_packages dpkg-dev tcl
quillon_as_root mkdir -p "$cache_parent"
[ -w "$cache_parent" ] || quillon_as_root chown "$(id -u):$(id -g)" "$cache_parent"

exec 9>"$cache_parent/sqlite-amalgamation-$key.lock"
flock 9
if [ -f "$folder/.complete" ]; then
    echo "$folder"
    exit 0
fi

quillon_ensure_deb_src "$source_package=$source_version"
work=$(mktemp -d "$cache_parent/sqlite-amalgamation-$key.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
log "cache miss ($folder); fetching $source_package $source_version"
(cd "$work" && apt-get source -qq "$source_package=$source_version" >&2)
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3*' | head -n1)

rm -rf "$folder"
mkdir -p "$work/build" "$folder"
(
    cd "$work/build"
    "$src/configure" --disable-tcl
    make sqlite3.c
) >"$folder/build.log" 2>&1 || {
    log "build failed; last lines of $folder/build.log:"
    tail -n 40 "$folder/build.log" >&2
    exit 1
}
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$folder/"
echo "$source_package=$source_version" >"$folder/key.txt"
touch "$folder/.complete"
log "made $folder/sqlite3.c"
echo "$folder"
