#!/usr/bin/env bash
# Builds everything and runs every test, in stages:
#   deps      scripts/install-deps.sh (QUILLON_SKIP_DEPS=1 leaves it out);
#   wx        wxWidgets for Windows, 32-bit and 64-bit, SQLite's amalgamation
#             (scripts/build-sqlite-amalgamation.sh) and libpq with OpenSSL
#             for both hosts (scripts/build-libpq-mingw.sh), from their cache
#             folders (a cold cache builds each once: wx 13 minutes or more
#             per host, libpq about 5);
#   build     build/: all targets, warnings as errors, with the Windows DLL
#             and program (Quillon.exe, installer, zip) cross-built twice,
#             into build/win32/ (what operators install) and build/win64/
#             (its 64-bit twin);
#   tests     every test of build/ except those labelled slow: GUI tests
#             under Xvfb, the Windows twins under wine (the 32-bit ones are
#             skipped, with the reason, where the machine cannot run 32-bit
#             programs; the 64-bit ones run everywhere);
#   asan      build-asan/: the library, the simulator and the core again with
#             AddressSanitizer and UndefinedBehaviorSanitizer; the unit,
#             device and team tests;
#   package   build/ packed as the Debian package, installed, checked with
#             lintian and run once, and the Windows program's screenshot
#             made under wine64 (win/screenshot.sh; scripts/package.sh --check;
#             QUILLON_SKIP_PACKAGE=1 leaves it out);
#   fuzz      every fuzz target for 20 s (where clang with libFuzzer is here).
# A failed stage does not stop the ones after it (unless they need what it
# made); at the end one line per stage says passed, failed or skipped and
# why, and the exit status is 1 when any stage failed.
# QUILLON_WIN32_PROGRAM=OFF leaves the Windows program out (the DLLs are still
# built and tested).
set -uo pipefail
cd "$(dirname "$0")/.."

summary=()
failed=0
# stage NAME COMMAND...: runs the command, records how it went.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "==== stage $name"
    if "$@"; then
        summary+=("$(printf '%-8s passed  (%d s)' "$name" $((SECONDS - start)))")
        return 0
    fi
    summary+=("$(printf '%-8s FAILED  (%d s)' "$name" $((SECONDS - start)))")
    failed=$((failed + 1))
    return 1
}
skip() {
    summary+=("$(printf '%-8s skipped (%s)' "$1" "$2")")
}

if [ "${QUILLON_SKIP_DEPS:-}" = "1" ]; then
    skip deps "QUILLON_SKIP_DEPS=1"
else
    stage deps scripts/install-deps.sh
fi

win32_program=${QUILLON_WIN32_PROGRAM:-ON}
build_wx() {
    local host
    for host in i686-w64-mingw32 x86_64-w64-mingw32; do
        scripts/build-wx-mingw.sh --host "$host" >/dev/null || return 1
    done
    # SQLite for the program's record history, compiled into both twins.
    scripts/build-sqlite-amalgamation.sh >/dev/null || return 1
    # libpq and OpenSSL for the team archive, linked into each twin.
    for host in i686-w64-mingw32 x86_64-w64-mingw32; do
        scripts/build-libpq-mingw.sh --host "$host" >/dev/null || return 1
    done
}
if [ "$win32_program" = "ON" ]; then
    stage wx build_wx || win32_program=OFF
else
    skip wx "QUILLON_WIN32_PROGRAM=OFF"
fi

main_build() {
    cmake --preset default -DQUILLON_WIN32_PROGRAM="$win32_program" >/dev/null &&
        cmake --build build -j2
}
if stage build main_build; then
    stage tests ctest --test-dir build --output-on-failure -j2 -LE slow
else
    skip tests "the build failed"
fi

asan() {
    cmake --preset asan >/dev/null &&
        cmake --build build-asan -j2 &&
        ctest --test-dir build-asan --output-on-failure -j2 -L 'unit|device|team' -LE slow
}
stage asan asan

# build/ packed with cpack -G DEB (build/package/), installed with apt-get,
# checked with lintian (no errors), the installed quillon-cli, unlocker-sim
# and Quillon run once, then the package purged again (see scripts/package.sh).
if [ "${QUILLON_SKIP_PACKAGE:-}" = "1" ]; then
    skip package "QUILLON_SKIP_PACKAGE=1"
elif [ ! -x build/bin/Quillon ]; then
    skip package "the build failed"
else
    # And the Windows program, installed by its installer and started from
    # Program Files under wine64 (every machine runs that), saves a picture
    # of its window: the script that makes the guide's Windows screenshot
    # keeps working.
    package() {
        env QUILLON_SKIP_DEPS=1 QUILLON_BUILD_DIR=build scripts/package.sh --check || return 1
        [ "$win32_program" = "ON" ] || return 0
        win/screenshot.sh build win64 build/screenshot-windows.png
    }
    stage package package
fi

# build-fuzz/: a separate clang configuration with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer; every parser's target runs about 20 s (see
# docs/FUZZING.md).
if fuzz/run.sh --check; then
    stage fuzz fuzz/run.sh -t 20
else
    skip fuzz "clang with libFuzzer not installed"
fi

echo
echo "==== scripts/test.sh: stages"
printf '%s\n' "${summary[@]}"
[ "$failed" -eq 0 ]
