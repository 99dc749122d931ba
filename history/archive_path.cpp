#include "history/archive_path.h"

#include "oplog/oplog.h"

#include <filesystem>
#include <system_error>

namespace history {

std::string DefaultArchivePath() {
    const std::string directory = DefaultUserDataDirectory();
    if (directory.empty())
        return std::string();
    std::error_code error; // a directory that cannot be made fails the open, which says so
    std::filesystem::create_directories(std::filesystem::path(directory), error);
#ifdef _WIN32
    return directory + "\\history.sqlite3";
#else
    return directory + "/history.sqlite3";
#endif
}

} // namespace history
