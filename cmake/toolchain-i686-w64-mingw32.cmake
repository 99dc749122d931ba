# Cross build for 32-bit Windows: the vaultix.dll, Quillon.exe, installer and
# zip that operators install, and their test programs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLON_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_posix_toolchain.cmake)
