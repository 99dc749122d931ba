// Who may use the archive and when: it is its owner's alone (0700/0600)
// whatever the umask; one that can only be read is still browsed; a store
// waits for another program's write; the operator and the computer are this
// process's. File modes are checked as another user than root (CI is root).
#include "history/archive.h"
#include "history/archive_path.h"
#include "history/operator_and_computer.h"
#include "tests/common/temp_dir.h"
#include "tests/history/child_process.h"
#include "tests/history/snapshots.h"
#include "tests/history/version1_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace {

using history::Archive;
using history::Snapshot;
using history_test::Group;
using history_test::Record;

// Each test gets its own TempDir, removed with the archive files when the fixture ends.
class AccessTest : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "history.sqlite3"; }
    // Keeps the permission bits together with the setuid, setgid and sticky bits; a file that
    // cannot be stat'ed gives 0, which never equals an expected mode.
    static unsigned ModeOf(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Two snapshots of group 1 with different barcodes, so both are stored and not taken as
    // repeats.
    static std::vector<Snapshot> TwoSnapshots() {
        return {Group(1, {Record("B1", "")}), Group(1, {Record("B2", "")})};
    }
    static void Fill(Archive& archive) {
        for (Snapshot s : TwoSnapshots())
            archive.Add(s);
    }
    test_files::TempDir m_dir;
};

TEST_F(AccessTest, TheArchiveIsPrivateWhateverTheUmaskAndMadePrivateWhenFoundOpen) {
    struct Case {
        const char* what;
        mode_t umask;
        bool firstVersion;   // made 0755/0644 by the first version, found with -wal and -shm
        bool defaultFolder;  // else a file the user named, whose folder is not ours to change
        unsigned folderMode; // expected
    };
    const Case cases[] = {
        {"new, umask 000", 000, false, true, 0700},
        {"new, umask 022", 022, false, true, 0700},
        {"of the first version", 022, true, true, 0700},
        {"named by the user", 022, false, false, 0755},
    };
    // Saved so the variable can be restored at the end; an unset variable is saved as empty and
    // unset again afterwards.
    const std::string dataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // umask returns the previous mask, restored after the case so later cases and tests see
        // the original.
        const mode_t mask = umask(k.umask);
        // TempDir's operator/ returns a std::string, so the + appends to the path; a Quillon
        // folder under the case's directory is where DefaultArchivePath points once XDG_DATA_HOME
        // is set below.
        const std::string folder = m_dir / k.what + (k.defaultFolder ? "/Quillon" : "/mine");
        std::filesystem::create_directories(folder);
        // Every folder starts at 0755, so a 0700 result shows the archive tightened the default
        // folder, while a folder the user named keeps its 0755.
        chmod(folder.c_str(), 0755);
        const std::string path = folder + "/history.sqlite3";
        sqlite3* firstVersion = nullptr;
        if (k.firstVersion) {
            // The version 1 connection is left open until after the check, so the -wal and -shm
            // files exist to be made 0644.
            history_test::MakeVersion1Archive(path, TwoSnapshots(), 365, &firstVersion);
            for (const char* suffix : {"", "-wal", "-shm"})
                ASSERT_EQ(chmod((path + suffix).c_str(), 0644), 0) << suffix;
        }
        if (k.defaultFolder) {
            setenv("XDG_DATA_HOME", (m_dir / k.what).c_str(), 1);
            EXPECT_EQ(history::DefaultArchivePath(), path);
        }
        {
            Archive archive(path);
            // Filled before checking because the -wal and -shm files exist only while the archive
            // is open and in use.
            Fill(archive); // -wal and -shm are there while it is open
            EXPECT_EQ(ModeOf(folder), k.folderMode);
            for (const char* suffix : {"", "-wal", "-shm"})
                EXPECT_EQ(ModeOf(path + suffix), 0600u) << suffix;
        }
        // sqlite3_close with a null handle does nothing, so cases without a version 1 archive need
        // no test.
        sqlite3_close(firstVersion);
        umask(mask);
    }
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    if (dataHome.empty())
        unsetenv("XDG_DATA_HOME");
}

TEST_F(AccessTest, AnArchiveThatCanOnlyBeReadIsBrowsed) {
    struct Case {
        const char* what;
        bool firstVersion;
        bool copiedWhileOpen; // its -wal and -shm left behind, the last store in the -wal only
        unsigned folderMode;
    };
    const Case cases[] = {
        {"a read-only file in a writable folder", false, false, 0777},
        {"a read-only folder", false, false, 0555},
        {"a read-only folder after a crash", false, true, 0555},
        {"a read-only folder, version 1", true, false, 0555},
    };
    // 0755 on the temporary directory lets the other user reach the case folders inside it.
    chmod(m_dir.Path().c_str(), 0755); // for "nobody" to reach the folders
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string folder = m_dir / k.what;
        const std::string path = folder + "/history.sqlite3";
        std::filesystem::create_directories(folder);
        if (k.firstVersion) {
            history_test::MakeVersion1Archive(path, TwoSnapshots(), 365);
        } else if (k.copiedWhileOpen) {
            Archive archive(Path());
            Fill(archive);
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::copy_file(Path() + suffix, path + suffix);
        } else {
            Archive archive(path);
            Fill(archive);
        }
        // Every file becomes 0444 and the folder gets the case's mode; root ignores file modes, so
        // the browse is run as another user.
        for (const auto& file : std::filesystem::directory_iterator(folder))
            chmod(file.path().c_str(), 0444);
        chmod(folder.c_str(), k.folderMode);
        // The exit status tells which check failed.
        EXPECT_EQ(history_test::RunAsAnotherUser([&] {
                      Archive archive(path, history::OpenMode::Browse);
                      const std::vector<Snapshot> listed = archive.List({});
                      const std::optional<Snapshot> newest =
                          listed.empty() ? std::nullopt : archive.Load(listed[0].id);
                      if (!archive.ReadOnly())
                          return 1;
                      if (listed.size() != 2 || !newest || newest->records[0].barcode != "B2")
                          return 2;
                      // Only version 1 archives have snapshots without a UUID.
                      if (newest->uuid.empty() != k.firstVersion)
                          return 3;
                      try {
                          Snapshot s = Group(2, {Record("B3", "")});
                          archive.Add(s);
                          return 4;
                      } catch (const history::ArchiveError& e) {
                          // Add must fail with the archive's read-only message, not with some
                          // other error.
                          if (std::string(e.what()).find("can only be read") == std::string::npos)
                              return 5;
                      }
                      // Opening for writing must fail on the same files instead of falling back to
                      // browsing.
                      try {
                          Archive writable(path);
                          return 6;
                      } catch (const history::ArchiveError&) {
                          return 0;
                      }
                  }),
                  0);
        // Back to 0755 so TempDir can remove the folder and what it holds.
        chmod(folder.c_str(), 0755); // for the temporary folder to be removed
    }
}

TEST_F(AccessTest, AStoreWaitsForAnotherProgramsWrite) {
    Archive archive(Path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the archive's store must wait until the
    // other connection commits.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('x', 1)", 0, 0, 0),
              SQLITE_OK);
    std::thread release([other] {
        // 1.5 s, so Add succeeds only if it waits for the lock longer than a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // longer than 1 s
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    Snapshot s = Group(1, {Record("B1", "")});
    // Add must return true once the other write is committed, without throwing a busy error.
    EXPECT_NO_THROW(EXPECT_TRUE(archive.Add(s)));
    release.join();
    sqlite3_close(other);
}

TEST_F(AccessTest, TheOperatorAndTheComputerAreThoseOfThisProcess) {
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    // Compared with the effective user, looked up from the password database.
    EXPECT_EQ(history::CurrentOperator(), user->pw_name);
    utsname machine{};
    ASSERT_EQ(uname(&machine), 0);
    EXPECT_EQ(history::CurrentComputer(), machine.nodename);
    // As root, a child running as nobody must report nobody, showing the effective user is taken
    // and not the one who logged in.
    if (geteuid() == 0) { // the effective user, not the one who logged in
        const auto asNobody = [] { return history::CurrentOperator() == "nobody" ? 0 : 1; };
        EXPECT_EQ(history_test::RunAsAnotherUser(asNobody), 0);
    }
}

} // namespace
