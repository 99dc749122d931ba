# wxMSW for the Windows cross build: the static wxWidgets that
# scripts/build-wx-mingw.sh builds from Debian's source package into its cache
# folder. Defines the interface target quillon_wx as the native build does.
#
# QUILLON_WX_MINGW_PREFIX names the cache folder (the script's output); when it
# is not given, the script runs here and gives it (at once from a warm cache,
# a long build from a cold one) for the toolchain's host.
include(${PROJECT_SOURCE_DIR}/cmake/cache_folder.cmake)
quillon_cache_folder(QUILLON_WX_MINGW_PREFIX "wxWidgets cross-built for Windows"
                     scripts/build-wx-mingw.sh --host ${QUILLON_MINGW_PREFIX})

set(quillon_wx_config ${QUILLON_WX_MINGW_PREFIX}/bin/wx-config)
if(NOT EXISTS ${quillon_wx_config})
    message(FATAL_ERROR "${quillon_wx_config} not found: run scripts/build-wx-mingw.sh")
endif()

function(quillon_wx_config_query out)
    execute_process(COMMAND sh ${quillon_wx_config} --prefix=${QUILLON_WX_MINGW_PREFIX}
        --static=yes --unicode=yes ${ARGN}
        OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "wx-config ${ARGN} failed")
    endif()
    separate_arguments(text UNIX_COMMAND "${text}")
    set(${out} ${text} PARENT_SCOPE)
endfunction()

quillon_wx_config_query(quillon_wx_cxxflags --cxxflags)
quillon_wx_config_query(quillon_wx_libs --libs core,base)

# The include folders go in as SYSTEM (no warnings from wx's headers), the
# defines as definitions, everything else as options.
set(quillon_wx_includes "")
set(quillon_wx_defines "")
set(quillon_wx_options "")
foreach(flag IN LISTS quillon_wx_cxxflags)
    if(flag MATCHES "^-I(.+)")
        list(APPEND quillon_wx_includes ${CMAKE_MATCH_1})
    elseif(flag MATCHES "^-D(.+)")
        list(APPEND quillon_wx_defines ${CMAKE_MATCH_1})
    else()
        list(APPEND quillon_wx_options ${flag})
    endif()
endforeach()

add_library(quillon_wx INTERFACE)
target_include_directories(quillon_wx SYSTEM INTERFACE ${quillon_wx_includes})
target_compile_definitions(quillon_wx INTERFACE ${quillon_wx_defines})
target_compile_options(quillon_wx INTERFACE ${quillon_wx_options})
target_link_libraries(quillon_wx INTERFACE ${quillon_wx_libs})
message(STATUS "wxWidgets for Windows: ${QUILLON_WX_MINGW_PREFIX}")
