# The navigation view, the contact view and the About box: the views of the
# program's shell that sit on the toolkit.
add_library(quillon_views_shell STATIC
    ${CMAKE_CURRENT_LIST_DIR}/nav_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_dlg.cpp
)
target_link_libraries(quillon_views_shell PUBLIC quillon_prompts quillon_toolkit quillon_res quillon_wx
    PRIVATE quillon_warnings)
