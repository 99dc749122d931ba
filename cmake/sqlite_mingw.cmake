# SQLite for the Windows cross build: the amalgamation that
# scripts/build-sqlite-amalgamation.sh makes from Debian's source package into
# its cache folder, compiled in as a static library. Defines SQLite::SQLite3
# as find_package(SQLite3) does natively.
#
# QUILLON_SQLITE_AMALGAMATION names the cache folder (the script's output);
# when it is not given, the script runs here and gives it.
include(${PROJECT_SOURCE_DIR}/cmake/cache_folder.cmake)
quillon_cache_folder(QUILLON_SQLITE_AMALGAMATION "SQLite's amalgamation"
                     scripts/build-sqlite-amalgamation.sh)
if(NOT EXISTS ${QUILLON_SQLITE_AMALGAMATION}/sqlite3.c)
    message(FATAL_ERROR "${QUILLON_SQLITE_AMALGAMATION}/sqlite3.c not found: "
        "run scripts/build-sqlite-amalgamation.sh")
endif()

# Only what the archive uses: no extensions loaded at run time, no
# deprecated interfaces; threads serialized as in Debian's build.
add_library(quillon_sqlite3 STATIC ${QUILLON_SQLITE_AMALGAMATION}/sqlite3.c)
target_include_directories(quillon_sqlite3 SYSTEM PUBLIC ${QUILLON_SQLITE_AMALGAMATION})
target_compile_definitions(quillon_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
    SQLITE_DEFAULT_WAL_SYNCHRONOUS=1)
add_library(SQLite::SQLite3 ALIAS quillon_sqlite3)
