// The archive's schema over time: a file of the first version opens with
// every snapshot it holds and is brought up to date once; two programs that
// create the archive at the same moment both open it.
#include "history/archive.h"
#include "history/uuid.h"
#include "tests/common/temp_dir.h"
#include "tests/history/snapshots.h"
#include "tests/history/version1_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using history::Action;
using history::Archive;
using history::Snapshot;
using history_test::Group;
using history_test::Record;

class SchemaTest : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "history.sqlite3"; }
    test_files::TempDir m_dir;
};

TEST_F(SchemaTest, AVersion1ArchiveKeepsEverySnapshotAndIsBroughtUpToDateOnce) {
    const std::vector<Snapshot> before = {
        Group(1, {Record("B100", "A1"), Record("B101", "")}, Action::Read, 1000),
        Group(2, {Record("B200", "")}, Action::Written, 2000),
        Group(1, {Record("B100", "")}, Action::Deleted, 3000),
    };
    history_test::MakeVersion1Archive(Path(), before, 200);
    std::set<std::string> uuids;
    {
        Archive archive(Path());
        EXPECT_EQ(archive.Db().QueryInt("PRAGMA user_version"), history::kSchemaVersion);
        ASSERT_EQ(archive.List({}).size(), before.size());
        for (std::int64_t id = 1; id <= 3; ++id) {
            const std::optional<Snapshot> now = archive.Load(id);
            ASSERT_TRUE(now);
            EXPECT_EQ(now->records, before[id - 1].records);
            EXPECT_EQ(now->action, before[id - 1].action);
            EXPECT_EQ(now->lastSeenAt, before[id - 1].takenAt);
            EXPECT_EQ(now->operatorName + now->computer, "");
            EXPECT_TRUE(history::IsUuid(now->uuid)) << now->uuid;
            uuids.insert(now->uuid);
        }
        EXPECT_EQ(uuids.size(), 3u);
        EXPECT_EQ(archive.Limits().days, 200);
        EXPECT_EQ(archive.PendingUploads(10),
                  (std::vector<std::int64_t>{1, 2, 3})); // none uploaded
        EXPECT_TRUE(archive.UnfinishedWrites().empty());
        EXPECT_EQ(archive.Db().QueryInt("PRAGMA auto_vacuum"), 2); // asked for too late then
        Snapshot again = before[2];                                // still known as a repeat
        again.takenAt = 4000;
        EXPECT_FALSE(archive.Add(again));
        EXPECT_EQ(again.id, 3);
    }
    Archive reopened(Path()); // not migrated again
    for (std::int64_t id = 1; id <= 3; ++id)
        EXPECT_EQ(uuids.count(reopened.Load(id)->uuid), 1u);
    EXPECT_EQ(reopened.Load(3)->lastSeenAt, 4000);
}

TEST_F(SchemaTest, TwoProgramsCreatingTheArchiveAtOnceBothOpenIt) {
    // A third holds the new file's write lock while both find it empty.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE", 0, 0, 0), SQLITE_OK);
    std::string errors[2];
    std::thread programs[2];
    for (int i = 0; i < 2; ++i)
        programs[i] = std::thread([this, &errors, i] {
            try {
                Archive archive(Path());
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (std::thread& program : programs)
        program.join();
    EXPECT_EQ(errors[0] + errors[1], "");
}

} // namespace
