#include "history/archive_path.h"

#include "history/private_files.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "history/utf8_of_wide.h"

#include <shlobj.h>
#else
#include "oplog/oplog.h"
#endif

namespace history {

#ifdef _WIN32

namespace {

// The roaming application data folder, from the wide API. The log's folder
// comes from getenv in the system's code page (what its narrow file calls
// want); SQLite wants UTF-8, and a name like 张三 in code page bytes is not.
std::wstring RoamingAppData() {
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0); // with its NUL
    if (needed > 1) {
        std::wstring value(needed, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", value.data(), needed);
        if (length > 0 && length < needed) {
            value.resize(length);
            return value;
        }
    }
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return folder;
    return std::wstring();
}

} // namespace

std::string DefaultArchivePath() {
    const std::wstring appData = RoamingAppData();
    if (appData.empty())
        return std::string();
    const std::wstring folder = appData + L"\\Quillon";
    std::error_code error; // a folder that cannot be made fails the open, which says so
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    return Utf8OfWide(folder) + "\\history.sqlite3";
}

#else

std::string DefaultArchivePath() {
    const std::string folder = DefaultUserDataDirectory();
    if (folder.empty())
        return std::string();
    std::error_code error; // a folder that cannot be made fails the open, which says so
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    MakeFolderPrivate(folder);
    return folder + "/history.sqlite3";
}

#endif

} // namespace history
