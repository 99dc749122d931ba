// Windows only (run under wine by tests/win32): the archive of an account
// whose name is not ASCII. Its folder comes from the wide environment and
// reaches SQLite as UTF-8, so 张三's archive opens and keeps snapshots.
#include "history/archive.h"
#include "history/archive_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

TEST(WindowsArchivePath, AnAccountNameThatIsNotAsciiKeepsItsHistory) {
    const std::wstring appData = L"C:\\users\\\u5F20\u4E09\\AppData\\Roaming"; // 张三
    // The prefix outlives a run: start from no archive.
    std::filesystem::remove_all(std::filesystem::path(appData + L"\\Quillon"));
    std::filesystem::create_directories(std::filesystem::path(appData));
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", appData.c_str()));

    const std::string path = history::DefaultArchivePath();
    EXPECT_EQ(path,
              "C:\\users\\\xE5\xBC\xA0\xE4\xB8\x89\\AppData\\Roaming\\Quillon\\history.sqlite3");
    {
        history::Archive archive(path);
        history::Snapshot kept;
        kept.takenAt = 1700000000;
        kept.group = 7;
        kept.records.push_back({"1", "7", "B100000000000001", "-", "1", "", "", ""});
        EXPECT_TRUE(archive.Add(kept));
    }
    // The file is where the wide name says, not under a mangled one.
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(appData + L"\\Quillon\\history.sqlite3")));
    history::Archive again(path);
    const std::vector<history::Snapshot> listed = again.List({});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].group, 7);
}
