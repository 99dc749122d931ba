#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. build/      all targets, warnings as errors, with the Windows DLL and
#                  program (Quillon.exe, installer, zip) cross-built into
#                  build/win32/; all tests (GUI tests under Xvfb, the Windows
#                  DLL and program under wine) except those labelled slow;
#   2. build-asan/ the library, the simulator and the core again with
#                  AddressSanitizer and UndefinedBehaviorSanitizer; the unit and
#                  device tests.
#   3. build/      packed as the Debian package, installed, checked with
#                  lintian and run once (scripts/package.sh --check).
# Set QUILLON_SKIP_DEPS=1 to skip the package check.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${QUILLON_SKIP_DEPS:-}" = "1" ] || scripts/install-deps.sh

# wxWidgets for Windows, from its cache folder (a cold cache builds it once,
# 15 to 30 minutes): with it the main build also cross-builds Quillon.exe, its
# installer and zip, and tests them under wine. QUILLON_WIN32_PROGRAM=OFF
# leaves the Windows program out (the DLL is still built and tested).
win32_program=${QUILLON_WIN32_PROGRAM:-ON}
if [ "$win32_program" = "ON" ]; then
    start=$(date +%s)
    scripts/build-wx-mingw.sh >/dev/null
    echo "wxWidgets for Windows ready in $(($(date +%s) - start)) s"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON \
    -DQUILLON_WIN32_PROGRAM="$win32_program" >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2 -LE slow

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_WERROR=ON -DQUILLON_SANITIZE=ON \
    -DQUILLON_BUILD_GUI=OFF -DQUILLON_BUILD_BENCH=OFF -DQUILLON_WIN32_TESTS=OFF >/dev/null
cmake --build build-asan -j2
ctest --test-dir build-asan --output-on-failure -j2 -L 'unit|device' -LE slow

# ---- Debian package ---------------------------------------------------------
# build/ packed with cpack -G DEB (build/package/), installed with apt-get,
# checked with lintian (no errors), the installed quillon-cli, unlocker-sim
# and Quillon run once, then the package purged again (see scripts/package.sh).
# QUILLON_SKIP_PACKAGE=1 leaves this out, e.g. on a machine where the package
# is installed for real.
if [ "${QUILLON_SKIP_PACKAGE:-}" != "1" ]; then
    QUILLON_SKIP_DEPS=1 QUILLON_BUILD_DIR=build scripts/package.sh --check
fi

# ---- Fuzzing ----------------------------------------------------------------
# build-fuzz/: a separate clang configuration with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer; every parser's target runs about 20 s (see
# docs/FUZZING.md). Skipped with a note where clang or libFuzzer is missing.
if fuzz/run.sh --check; then
    fuzz/run.sh -t 20
else
    echo "scripts/test.sh: clang with libFuzzer not installed, fuzz targets not run"
fi
