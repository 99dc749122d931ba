# The MinGW-w64 cross compilers of Debian (g++-mingw-w64-i686-posix,
# g++-mingw-w64-x86-64-posix) for a toolchain file that has set
# QUILLON_MINGW_PREFIX (the GNU host, e.g. i686-w64-mingw32) and
# CMAKE_SYSTEM_PROCESSOR. The "-posix" variant, because the default "-win32"
# one has no std::thread, which the program's device tasks use. wxWidgets is
# built with the same compilers (scripts/build-wx-mingw.sh --host).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QUILLON_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLON_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLON_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
