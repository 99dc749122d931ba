# SQLite for the Windows cross build: the amalgamation that
# scripts/build-sqlite-amalgamation.sh makes from Debian's source package into
# its cache folder, compiled in as a static library. Defines SQLite::SQLite3
# as find_package(SQLite3) does natively.
#
# QUILLON_SQLITE_AMALGAMATION names the cache folder (the script's output);
# when it is not given, the script runs here and gives it.
set(QUILLON_SQLITE_AMALGAMATION "" CACHE PATH
    "SQLite's amalgamation (the folder scripts/build-sqlite-amalgamation.sh prints)")
if(NOT QUILLON_SQLITE_AMALGAMATION)
    message(STATUS "Looking for SQLite's amalgamation (scripts/build-sqlite-amalgamation.sh)")
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-sqlite-amalgamation.sh
        OUTPUT_VARIABLE quillon_sqlite_folder
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE quillon_sqlite_result)
    if(NOT quillon_sqlite_result EQUAL 0 OR NOT quillon_sqlite_folder)
        message(FATAL_ERROR "scripts/build-sqlite-amalgamation.sh failed (${quillon_sqlite_result})")
    endif()
    set(QUILLON_SQLITE_AMALGAMATION ${quillon_sqlite_folder} CACHE PATH
        "SQLite's amalgamation (the folder scripts/build-sqlite-amalgamation.sh prints)" FORCE)
endif()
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
