# history_tests.exe: the record history's Windows-only path code (tests/history
# windows_path_test.cpp), run under wine by the native build (tests/win32).
# Needs GoogleTest, built by text_tests.cmake.
if(NOT TARGET gtest_main OR NOT TARGET quillon_history)
    return()
endif()
add_executable(history_tests ${PROJECT_SOURCE_DIR}/tests/history/windows_path_test.cpp)
target_link_libraries(history_tests PRIVATE quillon_history gtest_main quillon_warnings)
target_link_options(history_tests PRIVATE -static -static-libgcc -static-libstdc++)
