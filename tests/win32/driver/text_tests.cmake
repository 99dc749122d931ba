# text_tests.exe: the code page 936 unit tests (tests/text) built for Windows,
# where the conversions go through Windows' own code page table instead of
# iconv; run under wine by the native build (tests/win32). GoogleTest is built
# from Debian's googletest source package with the same cross compiler.
set(quillon_gtest_source /usr/src/googletest)
if(NOT EXISTS ${quillon_gtest_source}/CMakeLists.txt)
    message(STATUS "No ${quillon_gtest_source} (package googletest): no text_tests.exe")
    return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${quillon_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_executable(text_tests ${PROJECT_SOURCE_DIR}/tests/text/cp936_test.cpp)
target_link_libraries(text_tests PRIVATE quillon_text gtest_main quillon_warnings)
target_link_options(text_tests PRIVATE -static -static-libgcc -static-libstdc++)
