#!/usr/bin/env bash
# Builds the Debian package quillon_<version>_<arch>.deb (packaging/): an
# optimised build (RelWithDebInfo, -O2; stripped in the package) without tests
# and benchmarks in build-package/ (or the build directory given, as it is
# configured), then cpack -G DEB into its package/ folder. The last line
# printed is the path of the package.
#
#   scripts/package.sh            build the package
#   scripts/package.sh --check    build it, then install it with apt-get,
#                                 check it with lintian (no errors allowed),
#                                 run the installed programs (below) and
#                                 purge the package again
#
# The check, from the installed files only:
#   - quillon-cli --help; unlocker-sim with three sample groups linked as COM3
#     of a temporary directory; quillon-cli connect, groups, write (two
#     records into group 2), records 2 showing them;
#   - Quillon (/usr/bin/Quillon) once in screenshot mode under Xvfb against
#     the same simulator: it must find /usr/lib/quillon/libvaultix.so, connect,
#     and write its log into the user's data directory, as an operator's
#     program does. Run as root, the programs run as the user nobody, so that
#     the program directory is not writable for them, as for an operator.
# QUILLON_SKIP_DEPS=1 skips the package check of install-deps.sh;
# QUILLON_BUILD_DIR=<dir> builds and packs there instead of build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build="${QUILLON_BUILD_DIR:-build-package}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac

[ "${QUILLON_SKIP_DEPS:-}" = "1" ] || scripts/install-deps.sh

# An existing build directory is packed as it is configured (the package's
# paths do not depend on it), so CI packs the build its tests ran on.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset default -B "$build" -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF \
        >/dev/null
fi
cmake --build "$build" -j2
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package.sh: cpack made no single .deb in $build/package" >&2
    exit 1
fi
deb="${debs[0]}"
if [ "$check" = "0" ]; then
    echo "$deb"
    exit 0
fi

# ---- the check --------------------------------------------------------------
package="$(dpkg-deb --field "$deb" Package)"
quillon_ensure_packages lintian
echo "package.sh: lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"

DEBIAN_FRONTEND=noninteractive quillon_as_root apt-get install -y -qq "$deb" >/dev/null

dir="$(mktemp -d "${TMPDIR:-/tmp}/quillon-package.XXXXXX")"
cleanup() {
    quillon_stop_sim
    rm -rf "$dir"
    DEBIAN_FRONTEND=noninteractive quillon_as_root apt-get purge -y -qq "$package" >/dev/null || true
}
trap cleanup EXIT

# As root, run the installed programs as nobody with a home of their own.
home="$dir/home"
as_user=(env -u XDG_DATA_HOME HOME="$home" VAULTIX_PORT_DIR="$dir/ports")
mkdir -p "$home" "$dir/ports"
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$home" "$dir/ports"
    chmod 755 "$dir"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
fi

for program in /usr/bin/Quillon /usr/bin/quillon-cli /usr/bin/unlocker-sim \
    /usr/lib/quillon/libvaultix.so; do
    [ -e "$program" ] || { echo "package.sh: $program is not installed" >&2; exit 1; }
done
/usr/bin/quillon-cli --help >/dev/null

quillon_start_sim "$dir/sim.out" \
    "${as_user[@]}" /usr/bin/unlocker-sim --link "$dir/ports/COM3" --groups 3 --records 4
quillon_wait_for_port || exit 1

cli() { "${as_user[@]}" /usr/bin/quillon-cli --quiet "$@"; }
printf '%s\r\n' '2,PKGCHECK00000001,0,1,0123456789ABCDEF0123456789ABCDEF' \
    '2,PKGCHECK00000002,0,0,' >"$dir/import.txt"
chmod 644 "$dir/import.txt"
cli connect
cli groups
cli write 2 "$dir/import.txt"
cli records 2 >"$dir/records.txt"
cat "$dir/records.txt"
for barcode in PKGCHECK00000001 PKGCHECK00000002; do
    grep -q "$barcode" "$dir/records.txt" ||
        { echo "package.sh: $barcode was not read back" >&2; exit 1; }
done
[ -s "$home/.local/share/Quillon/log.txt" ] ||
    { echo "package.sh: quillon-cli wrote no log in the user's data directory" >&2; exit 1; }

rm -f "$home/.local/share/Quillon/log.txt"
"${as_user[@]}" QUILLON_SCREENSHOT="$home/quillon.png" xvfb-run -a -s "-screen 0 1280x800x24" \
    env GDK_BACKEND=x11 NO_AT_BRIDGE=1 /usr/bin/Quillon
[ -s "$home/quillon.png" ] || { echo "package.sh: Quillon saved no screenshot" >&2; exit 1; }
# The program logs where quillon-cli does: ~/.local/share/Quillon.
[ -s "$home/.local/share/Quillon/log.txt" ] ||
    { echo "package.sh: Quillon wrote no log in the user's data directory" >&2; exit 1; }
if [ -e /usr/lib/quillon/log.txt ]; then
    echo "package.sh: a log appeared in /usr/lib/quillon" >&2
    exit 1
fi
echo "package.sh: $deb installs, passes lintian and runs"
