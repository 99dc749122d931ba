# CGridListCtrl: the wx report list control on top of reportlist_core.
# Included by CMakeLists.txt when QUILLON_BUILD_GUI is on.
add_library(reportlist_wx STATIC
    ${CMAKE_CURRENT_LIST_DIR}/wx_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wx_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_cell_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_list_ctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_row_insertion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_row_states.cpp
)
target_link_libraries(reportlist_wx PUBLIC reportlist_core quillon_wx PRIVATE quillon_warnings)
