# CGridListCtrl: the wx report list control on top of reportlist_core.
# Included by CMakeLists.txt when QUILLON_BUILD_GUI is on.
find_package(wxWidgets REQUIRED COMPONENTS core base)

add_library(reportlist_wx STATIC
    ${CMAKE_CURRENT_LIST_DIR}/wx_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wx_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_cell_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_list_ctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_row_states.cpp
)
target_include_directories(reportlist_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(reportlist_wx PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(reportlist_wx PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(reportlist_wx PUBLIC reportlist_core ${wxWidgets_LIBRARIES}
    PRIVATE quillon_warnings)
