#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12.
# Skips apt when every package is already there, unless CI is set.
# fonts-wqy-microhei gives the Chinese texts of the interface a font.
# clang and libclang-rt-14-dev (libFuzzer and the sanitizers' runtime of
# clang 14) build the fuzz targets.
# libgtk-3-dev names the hand-drawn controls for screen readers (ATK);
# wx3.2-i18n holds wx's own Chinese texts, compiled into the program;
# at-spi2-core, dbus-x11 and python3-pyatspi read the accessibility tree in
# the tests.
# libpq-dev links the team archive (team/); postgresql-15 is the server its
# tests start in a temporary folder (tests/team/team_server.sh), never as a
# service.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev libsqlite3-dev
    libpq-dev postgresql-15
    libwxgtk3.2-dev libgtk-3-dev wx3.2-i18n xvfb xauth fonts-wqy-microhei
    at-spi2-core dbus-x11 python3-pyatspi
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
    clang libclang-rt-14-dev
)

always=()
[ "${CI:-}" = "true" ] && always=(--always)
if ! quillon_ensure_packages "${always[@]}" "${packages[@]}"; then
    # A mirror whose i386 index is broken (half synced) cannot give the 32-bit
    # wine: without it the 32-bit Windows tests are skipped with the reason,
    # as on machines that cannot run 32-bit programs.
    echo "install-deps.sh: installing again without wine32:i386" >&2
    without32=()
    for p in "${packages[@]}"; do
        [ "$p" = wine32:i386 ] || without32+=("$p")
    done
    quillon_ensure_packages "${always[@]}" "${without32[@]}"
fi
