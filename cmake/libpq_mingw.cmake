# libpq for the Windows cross build: the static libpq and OpenSSL that
# scripts/build-libpq-mingw.sh builds from Debian's source packages into its
# cache folder. Defines PostgreSQL::PostgreSQL as find_package(PostgreSQL)
# does natively, so team/ builds unchanged; everything is linked in, and the
# program needs no DLL beside it.
#
# QUILLON_LIBPQ_MINGW names the cache folder (the script's output); when it is
# not given, the script runs here and gives it for the toolchain's host.
include(${PROJECT_SOURCE_DIR}/cmake/cache_folder.cmake)
quillon_cache_folder(QUILLON_LIBPQ_MINGW "libpq and OpenSSL cross-built for Windows"
                     scripts/build-libpq-mingw.sh --host ${QUILLON_MINGW_PREFIX})

set(quillon_libpq_libs ${QUILLON_LIBPQ_MINGW}/lib)
foreach(file ${quillon_libpq_libs}/libpq.a ${quillon_libpq_libs}/system-libs.txt
             ${QUILLON_LIBPQ_MINGW}/include/libpq-fe.h)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} not found: run scripts/build-libpq-mingw.sh")
    endif()
endforeach()
# The Windows libraries that libpq and OpenSSL call, as the script's test
# link found them complete.
file(STRINGS ${quillon_libpq_libs}/system-libs.txt quillon_libpq_system_libs)

add_library(PostgreSQL::PostgreSQL INTERFACE IMPORTED)
target_include_directories(PostgreSQL::PostgreSQL SYSTEM INTERFACE
    ${QUILLON_LIBPQ_MINGW}/include)
target_link_libraries(PostgreSQL::PostgreSQL INTERFACE
    ${quillon_libpq_libs}/libpq.a ${quillon_libpq_libs}/libssl.a
    ${quillon_libpq_libs}/libcrypto.a ${quillon_libpq_system_libs})
