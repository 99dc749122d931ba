# Cross build for 64-bit Windows: the twin of the 32-bit build from the same
# sources, which the tests run under wine64 where the machine cannot run
# 32-bit programs; also shipped as the 64-bit installer and zip.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUILLON_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_posix_toolchain.cmake)
