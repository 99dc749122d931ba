#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12.
# Skips apt when every package is already there, unless CI is set.
# fonts-wqy-microhei gives the Chinese texts of the interface a font.
# clang and libclang-rt-14-dev (libFuzzer and the sanitizers' runtime of
# clang 14) build the fuzz targets.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev
    libwxgtk3.2-dev xvfb xauth fonts-wqy-microhei
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${CI:-}" = "true" ] || [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # wine32 needs the i386 architecture.
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi
