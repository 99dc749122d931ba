# Serial ports coming and going (Linux: inotify, no wx): the program watches
# with it, and quillon-cli waits with it, also in builds without the program.
# The port table is the library's knowledge, compiled in here.
add_library(quillon_port_watcher STATIC
    ${PROJECT_SOURCE_DIR}/app/port_watcher_linux.cpp
    ${PROJECT_SOURCE_DIR}/linklib/posix_port_table.cpp
)
find_package(Threads REQUIRED)
target_link_libraries(quillon_port_watcher PUBLIC Threads::Threads PRIVATE quillon_warnings)
