#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12.
# Skips apt when every package is already there, unless CI is set.
# fonts-wqy-microhei gives the Chinese texts of the interface a font.
# clang and libclang-rt-14-dev (libFuzzer and the sanitizers' runtime of
# clang 14) build the fuzz targets.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev libsqlite3-dev
    libwxgtk3.2-dev xvfb xauth fonts-wqy-microhei
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
    clang libclang-rt-14-dev
)

if [ "${CI:-}" = "true" ]; then
    quillon_ensure_packages --always "${packages[@]}"
else
    quillon_ensure_packages "${packages[@]}"
fi
