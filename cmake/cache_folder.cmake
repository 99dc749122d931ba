# quillon_cache_folder(VAR DESCRIPTION SCRIPT [ARGS...]): the cache folder that
# one of the scripts/build-*.sh scripts builds from a Debian source package
# and prints, kept in the cache variable VAR. The script runs only when VAR is
# not given (at once from a warm cache, a long build from a cold one).
function(quillon_cache_folder var description script)
    set(${var} "" CACHE PATH "${description} (the folder ${script} prints)")
    if(${var})
        return()
    endif()
    message(STATUS "Looking for ${description} (${script})")
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/${script} ${ARGN}
        OUTPUT_VARIABLE folder
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT folder)
        message(FATAL_ERROR "${script} failed (${result})")
    endif()
    set(${var} ${folder} CACHE PATH "${description} (the folder ${script} prints)" FORCE)
endfunction()
