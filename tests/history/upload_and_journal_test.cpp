// What the archive keeps for later: the outbox of snapshots the team archive
// does not have yet, the journal of writes in progress, and the stores that
// must be on disk before the program goes on.
#include "history/archive.h"
#include "tests/common/temp_dir.h"
#include "tests/history/snapshots.h"
#include "tests/history/sync_counter.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <tuple>

namespace {

using history::Archive;
using history::Durability;
using history::Snapshot;
using history_test::Group;
using history_test::Record;

class KeptForLaterTest : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "history.sqlite3"; }
    test_files::TempDir m_dir;
};

TEST_F(KeptForLaterTest, UploadsAndWritesCutOffWaitAcrossAStartUntilDone) {
    history::WriteNote cutOff{0, 7, "COM3", 3300, 1700000000, 42};
    history::WriteNote noSnapshot{0, 8, "COM4", 1, 1700000001, std::nullopt};
    std::vector<std::int64_t> ids;
    {
        Archive archive(Path());
        for (int group = 1; group <= 3; ++group) {
            Snapshot s = Group(group, {Record("B", "")});
            ASSERT_TRUE(archive.Add(s));
            ASSERT_FALSE(archive.Add(s)); // a repeat is not uploaded again
            ids.push_back(s.id);
        }
        EXPECT_EQ(archive.PendingUploads(2), (std::vector<std::int64_t>{ids[0], ids[1]}));
        archive.MarkUploaded(ids[0]);
        archive.MarkUploaded(ids[2] + 1);             // never stored: nothing happens
        archive.EndWrite(archive.BeginWrite(cutOff)); // a write that ended
        cutOff.id = archive.BeginWrite(cutOff);
        noSnapshot.id = archive.BeginWrite(noSnapshot);
    } // the program ends here, two writes not ended
    Archive archive(Path());
    EXPECT_EQ(archive.PendingUploads(10), (std::vector<std::int64_t>{ids[1], ids[2]}));
    EXPECT_EQ(archive.PendingUploadCount(), 2);
    std::vector<history::WriteNote> told = archive.UnfinishedWrites();
    ASSERT_EQ(told.size(), 2u);
    for (const auto& [note, expected] : {std::pair{told[0], cutOff}, {told[1], noSnapshot}})
        EXPECT_EQ(std::tie(note.id, note.group, note.port, note.recordCount, note.startedAt,
                           note.snapshotBefore),
                  std::tie(expected.id, expected.group, expected.port, expected.recordCount,
                           expected.startedAt, expected.snapshotBefore));
    archive.Dismiss(cutOff.id);
    told = archive.UnfinishedWrites();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].id, noSnapshot.id);
}

TEST_F(KeptForLaterTest, TheCopyBeforeADeletionAndAWriteNoteAreOnDiskBeforeTheyReturn) {
    history_test::SyncCounter syncs; // SQLite's files from here on count their syncs
    Archive archive(Path());
    int group = 0;
    auto add = [&](Durability durability) {
        Snapshot s = Group(++group, {Record("B", "")}, history::Action::Deleted);
        ASSERT_TRUE(archive.Add(s, durability));
    };
    Snapshot repeated = Group(100, {Record("R", "")});
    archive.Add(repeated); // past the log's first frame too, whose header is synced anyway
    const std::pair<std::function<void()>, bool> steps[] = {
        {[&] { add(Durability::Normal); }, false},
        {[&] { add(Durability::OnDisk); }, true},
        {[&] { add(Durability::Normal); }, false},
        {[&] { EXPECT_FALSE(archive.Add(repeated, Durability::OnDisk)); }, true}, // nothing new
        {[&] { archive.BeginWrite({}); }, true},
        {[&] { add(Durability::Normal); }, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const int before = syncs.WalSyncs();
        steps[i].first();
        EXPECT_EQ(syncs.WalSyncs() > before, steps[i].second) << "step " << i;
        EXPECT_EQ(archive.Db().QueryInt("PRAGMA synchronous"), 1) << i; // NORMAL again
    }
}

} // namespace
