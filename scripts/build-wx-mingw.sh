#!/usr/bin/env bash
# Builds wxWidgets for Windows (static, Unicode, MSW port) from Debian's
# source package with the MinGW-w64 "-posix" compilers, once, into a cache
# folder outside the source tree, and prints that folder (the install prefix,
# with bin/wx-config) on standard output.
#
#   build-wx-mingw.sh [--cached] [--host i686-w64-mingw32|x86_64-w64-mingw32]
#
# The host is the MinGW target: i686 (default) for the 32-bit program that
# operators install, x86_64 for its 64-bit twin that the tests run under
# wine64 where the machine cannot run 32-bit programs.
# The cache folder is keyed by the source version, the configure options (the
# host among them) and the compiler; a later run with the same key prints the
# folder at once.
#   QUILLON_WX_CACHE   parent of the cache folders (default /var/cache/quillon)
#   QUILLON_WX_JOBS    parallel make jobs (default 2)
# Progress goes to standard error; the build log to <cache>/build.log.
# With --cached it only prints the folder when it is already built (status 1
# and no output otherwise), installs nothing and builds nothing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
only_cached=false
host=i686-w64-mingw32
while [ $# -gt 0 ]; do
    case "$1" in
        --cached) only_cached=true ;;
        --host) host=${2:?--host needs a value}; shift ;;
        --host=*) host=${1#--host=} ;;
        *) echo "build-wx-mingw: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
case "$host" in
    i686-w64-mingw32 | x86_64-w64-mingw32) ;;
    *) echo "build-wx-mingw: unknown host $host" >&2; exit 2 ;;
esac
# Debian's package of the host's compilers: g++-mingw-w64-i686-posix, ...
compiler_package=g++-mingw-w64-${host%%-*}-posix
compiler_package=${compiler_package/x86_64/x86-64}

wx_source_package=wxwidgets3.2
wx_source_version=3.2.2+dfsg-2
cc=${host}-gcc-posix
cxx=${host}-g++-posix
configure_options=(
    --host=$host --with-msw --disable-shared --enable-unicode
    --without-libpng --without-libjpeg --without-libtiff --without-expat
    --with-zlib=sys --with-regex=builtin --with-nanosvg --without-opengl
    --without-liblzma --without-libcurl --disable-webview --disable-mediactrl
    --disable-stc --disable-richtext --disable-aui --disable-propgrid
    --disable-ribbon --disable-html --disable-htmlhelp --disable-xrc
    --disable-webrequest --disable-debugreport --disable-svg
)
cache_parent=${QUILLON_WX_CACHE:-/var/cache/quillon}
jobs=${QUILLON_WX_JOBS:-2}

log() { echo "build-wx-mingw: $*" >&2; }

if ! command -v "$cxx" >/dev/null; then
    $only_cached && exit 1
    quillon_ensure_packages "$compiler_package"
fi
# What the rest of the Windows build and its wine tests need besides wx: the
# installer compiler, xdotool for the program's windows, and the operators'
# locale (code page 936 under wine).
ensure_windows_tools() {
    quillon_ensure_packages nsis xdotool locales
    if ! locale -a 2>/dev/null | grep -qx 'zh_CN.utf8'; then
        log "generating the zh_CN.UTF-8 locale"
        quillon_as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
        quillon_as_root locale-gen >&2
    fi
}
$only_cached || ensure_windows_tools

compiler_id=$($cxx --version | head -n1)
key=$(printf '%s\n' "$wx_source_package=$wx_source_version" "${configure_options[*]}" "$compiler_id" |
    sha256sum | cut -c1-16)
prefix=$cache_parent/wx-mingw-$key

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
$only_cached && exit 1

quillon_ensure_packages dpkg-dev "$compiler_package" libz-mingw-w64-dev
quillon_as_root mkdir -p "$cache_parent"
[ -w "$cache_parent" ] || quillon_as_root chown "$(id -u):$(id -g)" "$cache_parent"

# One build at a time per key; a second caller waits and then takes the cache.
exec 9>"$cache_parent/wx-mingw-$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

quillon_ensure_deb_src "$wx_source_package=$wx_source_version"
work=$(mktemp -d "$cache_parent/wx-mingw-$key.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
log "cache miss ($prefix); fetching $wx_source_package $wx_source_version"
(cd "$work" && apt-get source -qq "$wx_source_package=$wx_source_version" >&2)
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'wxwidgets*' | head -n1)

rm -rf "$prefix"
mkdir -p "$work/build" "$prefix"
log "configuring and building with $cxx (-j$jobs); log in $prefix/build.log"
(
    cd "$work/build"
    "$src/configure" "${configure_options[@]}" --prefix="$prefix" CC="$cc" CXX="$cxx" \
        CFLAGS="-O2" CXXFLAGS="-O2"
    make -j"$jobs"
    make install
) >"$prefix/build.log" 2>&1 || {
    log "build failed; last lines of $prefix/build.log:"
    tail -n 40 "$prefix/build.log" >&2
    exit 1
}
printf '%s\n' "$wx_source_package=$wx_source_version" "${configure_options[*]}" "$compiler_id" \
    >"$prefix/key.txt"
touch "$prefix/.complete"
log "built in $(($(date +%s) - start)) s"
echo "$prefix"
