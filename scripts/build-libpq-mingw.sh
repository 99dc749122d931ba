#!/usr/bin/env bash
# Builds libpq, PostgreSQL's client library, with OpenSSL for Windows, both
# static, from Debian's source packages with the MinGW-w64 "-posix"
# compilers, once, into a cache folder outside the source tree, and prints
# that folder on standard output:
#   include/   libpq-fe.h, postgres_ext.h, pg_config_ext.h (and OpenSSL's)
#   lib/       libpq.a, libssl.a, libcrypto.a and system-libs.txt, the
#              Windows libraries they need, one a line
#
#   build-libpq-mingw.sh [--cached] [--host i686-w64-mingw32|x86_64-w64-mingw32]
#
# The host is the MinGW target: i686 (default) for the 32-bit program that
# operators install, x86_64 for its 64-bit twin. The cache folder is keyed by
# both source versions, the options (the host among them) and the compiler.
#   QUILLON_WX_CACHE   parent of the cache folders (default /var/cache/quillon)
#   QUILLON_WX_JOBS    parallel make jobs (default 2)
# Progress goes to standard error; the build log to <cache>/build.log.
# With --cached it only prints the folder when it is already built (status 1
# and no output otherwise), installs nothing and builds nothing.
#
# libpq.a is the client library alone: PostgreSQL's own helpers
# (libpgcommon, libpgport) are merged into it, and every symbol that is not
# part of libpq's API is renamed with the prefix quillon_pq_. Those helpers
# define POSIX names (getopt, strlcpy, dlopen, ...) and libpq brings its own
# pthread_mutex_lock for Windows on a mutex type of its own; linked
# statically beside the C++ runtime's winpthreads either would clash or,
# worse, silently replace the runtime's.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
only_cached=false
host=i686-w64-mingw32
while [ $# -gt 0 ]; do
    case "$1" in
        --cached) only_cached=true ;;
        --host) host=${2:?--host needs a value}; shift ;;
        --host=*) host=${1#--host=} ;;
        *) echo "build-libpq-mingw: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
case "$host" in
    i686-w64-mingw32) ssl_target=mingw sym_prefix=_ ;;
    x86_64-w64-mingw32) ssl_target=mingw64 sym_prefix= ;;
    *) echo "build-libpq-mingw: unknown host $host" >&2; exit 2 ;;
esac
# Debian's packages of the host's tools: gcc-mingw-w64-i686-posix, ...
package_arch=${host%%-*}
package_arch=${package_arch/_/-}
compiler_package=gcc-mingw-w64-$package_arch-posix

# The versions of Debian 12's point release. bookworm-security has newer
# ones, but this mirror serves only its index, not its source files.
pg_source_package=postgresql-15
pg_source_version=15.18-0+deb12u1
ssl_source_package=openssl
ssl_source_version=3.0.20-1~deb12u2
cc=${host}-gcc-posix
# Static libraries only, no tests, and no loading of DLLs at run time
# (no-dso: engines and providers are built in).
ssl_options=($ssl_target no-shared no-dso no-tests)
# Debian's patches that are for its own Linux packages only: pic.patch makes
# the 32-bit x86 assembler position-independent the ELF way (GOT and PLT),
# which Windows' COFF objects cannot express. Taken back out, the assembler
# is upstream's (the 64-bit one does not use these files).
ssl_reverted_patches=(pic.patch)
# Where libcrypto looks for openssl.cnf on the operator's PC (libpq reads it
# at its first TLS connection): a folder that only administrators may write.
# The default would be derived from the cache folder and become C:\var\...,
# which any user may create.
ssl_dirs=(
    "OPENSSLDIR=C:/Program Files/Common Files/SSL"
    "ENGINESDIR=C:/Program Files/Common Files/SSL/engines-3"
    "MODULESDIR=C:/Program Files/Common Files/SSL/modules"
)
pg_options=(--host=$host --with-ssl=openssl --without-readline --without-icu --without-zlib)
cache_parent=${QUILLON_WX_CACHE:-/var/cache/quillon}
jobs=${QUILLON_WX_JOBS:-2}

log() { echo "build-libpq-mingw: $*" >&2; }

if ! command -v "$cc" >/dev/null; then
    $only_cached && exit 1
    quillon_ensure_packages "$compiler_package"
fi
compiler_id=$($cc --version | head -n1)
key_lines=(
    "$pg_source_package=$pg_source_version" "$ssl_source_package=$ssl_source_version"
    "${ssl_options[*]}" "without ${ssl_reverted_patches[*]}" "${ssl_dirs[*]}" "${pg_options[*]}"
    "$compiler_id"
)
key=$(printf '%s\n' "${key_lines[@]}" | sha256sum | cut -c1-16)
prefix=$cache_parent/libpq-mingw-$key

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
$only_cached && exit 1

# perl runs OpenSSL's Configure and PostgreSQL's header generators.
quillon_ensure_packages dpkg-dev perl make "$compiler_package" "binutils-mingw-w64-$package_arch"
quillon_as_root mkdir -p "$cache_parent"
[ -w "$cache_parent" ] || quillon_as_root chown "$(id -u):$(id -g)" "$cache_parent"

# One build at a time per key; a second caller waits and then takes the cache.
exec 9>"$cache_parent/libpq-mingw-$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

quillon_ensure_deb_src "$pg_source_package=$pg_source_version" \
    "$ssl_source_package=$ssl_source_version"
work=$(mktemp -d "$cache_parent/libpq-mingw-$key.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
log "cache miss ($prefix); fetching $pg_source_package $pg_source_version" \
    "and $ssl_source_package $ssl_source_version"
(cd "$work" && apt-get source -qq "$pg_source_package=$pg_source_version" \
    "$ssl_source_package=$ssl_source_version" >&2)
pg_src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'postgresql-*' | head -n1)
ssl_src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'openssl-*' | head -n1)

rm -rf "$prefix"
mkdir -p "$work/openssl" "$work/postgresql" "$work/libpq" "$prefix/include" "$prefix/lib"
log "building OpenSSL and libpq with $cc (-j$jobs); log in $prefix/build.log"

build_openssl() {
    local patch
    for patch in "${ssl_reverted_patches[@]}"; do
        patch -R -p1 -d "$ssl_src" <"$ssl_src/debian/patches/$patch"
    done
    cd "$work/openssl"
    CC=$cc AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
        "$ssl_src/Configure" "${ssl_options[@]}" --prefix="$prefix" --libdir=lib -O2
    make -j"$jobs" build_libs "${ssl_dirs[@]}"
    make install_dev
}

# Only what libpq needs: the generated headers, libpgport and libpgcommon in
# the variant made for libraries, and libpq's objects (without the DLL and
# its resource file).
build_libpq_objects() {
    cd "$work/postgresql"
    "$pg_src/configure" "${pg_options[@]}" CC="$cc" CFLAGS=-O2 \
        --with-includes="$prefix/include" --with-libraries="$prefix/lib" \
        LIBS="$(sed -n 's/^Libs.private: *//p' "$prefix/lib/pkgconfig/libcrypto.pc")"
    make -C src/backend generated-headers
    make -C src/port -j"$jobs" libpgport_shlib.a
    make -C src/common -j"$jobs" libpgcommon_shlib.a
    local objs
    objs=$(printf 'quillon-objs:\n\t@echo $(filter-out $(WIN32RES),$(OBJS))\n' |
        make -s -C src/interfaces/libpq -f Makefile -f - quillon-objs)
    make -C src/interfaces/libpq -j"$jobs" $objs
    (cd src/interfaces/libpq && $host-ar crs "$work/libpq/objects.a" $objs)
}

# One archive, and every name in it that is not libpq's API made private.
make_libpq_archive() {
    cd "$work/libpq"
    printf '%s\n' "CREATE libpq.a" "ADDLIB objects.a" \
        "ADDLIB $work/postgresql/src/common/libpgcommon_shlib.a" \
        "ADDLIB $work/postgresql/src/port/libpgport_shlib.a" "SAVE" "END" | $host-ar -M
    sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]].*/\1/p' \
        "$pg_src/src/interfaces/libpq/exports.txt" | sed "s/^/$sym_prefix/" | sort -u >api.txt
    $host-nm -g --defined-only libpq.a | awk 'NF == 3 { print $3 }' | sort -u >defined.txt
    # x86_64 reaches data through .refptr.NAME stubs: renamed with NAME.
    comm -23 defined.txt api.txt | awk -v p="$sym_prefix" '
        /^\.refptr\./ { stubs[substr($0, 9)] = 1; next }
        { names[$0] = 1; print $0, p "quillon_pq_" substr($0, length(p) + 1) }
        END { for (n in stubs) if (n in names) print ".refptr." n, ".refptr.quillon_pq_" n }' \
        >renames.txt
    $host-objcopy --redefine-syms=renames.txt libpq.a
    $host-ranlib libpq.a
    local leftover
    leftover=$($host-nm -g --defined-only libpq.a | awk 'NF == 3 { print $3 }' | sort -u |
        { grep -v -e quillon_pq_ -e "^\.refptr\." || true; } | comm -23 - api.txt)
    if [ -n "$leftover" ]; then
        echo "names outside libpq's API left in libpq.a: $leftover"
        return 1
    fi
    install -m 644 libpq.a "$prefix/lib/"
    install -m 644 "$pg_src/src/interfaces/libpq/libpq-fe.h" "$pg_src/src/include/postgres_ext.h" \
        "$work/postgresql/src/include/pg_config_ext.h" "$prefix/include/"
}

# The Windows libraries: libpq's own (sockets, SSPI, the shell's folders)
# and OpenSSL's; then a link of a small program proves the list complete.
write_system_libs() {
    cd "$work/libpq"
    local libs
    libs=$(printf '%s\n' secur32 ws2_32 shell32 advapi32 user32 \
        $(sed -n 's/^Libs.private: *//p' "$prefix/lib/pkgconfig/libcrypto.pc" | sed 's/-l//g') |
        awk '!seen[$0]++')
    printf '%s\n' "$libs" >"$prefix/lib/system-libs.txt"
    cat >check.c <<'CHECK'
#include <libpq-fe.h>
int main(void) {
    PGconn* conn = PQconnectdb("host=127.0.0.1 port=1 sslmode=verify-full connect_timeout=1");
    const int bad = PQstatus(conn) == CONNECTION_BAD;
    PQfinish(conn);
    return bad && PQlibVersion() > 0 ? 0 : 1;
}
CHECK
    $cc -O2 -static -o check.exe check.c -I"$prefix/include" -L"$prefix/lib" \
        -lpq -lssl -lcrypto $(sed 's/^/-l/' "$prefix/lib/system-libs.txt")
}

# Not on the left of ||, where bash would ignore set -e inside.
set +e
(
    set -e
    export LC_ALL=C # the order that sort and comm agree on
    (build_openssl)
    (build_libpq_objects)
    (make_libpq_archive)
    (write_system_libs)
) >"$prefix/build.log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ]; then
    log "build failed; last lines of $prefix/build.log:"
    tail -n 40 "$prefix/build.log" >&2
    exit 1
fi
# Only what a client links; OpenSSL's pkg-config files name the cache path.
rm -rf "$prefix/lib/pkgconfig" "$prefix/lib/cmake" "$prefix/bin"
printf '%s\n' "${key_lines[@]}" >"$prefix/key.txt"
touch "$prefix/.complete"
log "built in $(($(date +%s) - start)) s"
echo "$prefix"
