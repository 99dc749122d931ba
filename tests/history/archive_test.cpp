// The archive against real SQLite files: what goes in comes back byte for
// byte, identical snapshots are stored once and stay current, the search
// finds any part of a barcode or code, pruning keeps what is current, and
// files the archive cannot use fail with SQLite's reason instead of a crash.
#include "history/archive.h"
#include "history/uuid.h"
#include "tests/common/files.h"
#include "tests/history/snapshots.h"
#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

using history::Action;
using history::Archive;
using history::Snapshot;

using history_test::Group;
using history_test::Record;

class ArchiveTest : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "history.sqlite3"; }
    test_files::TempDir m_dir;
};

TEST_F(ArchiveTest, OddCodePage936BytesComeBackUnchanged) {
    // A lone lead byte, a byte that no code page 936 character uses, a NUL
    // inside a cell, CR LF and an empty cell: every cell as it was.
    std::vector<records::LockRecord> rows = {
        Record(std::string("\x81", 1) + "ABC\xFF", std::string("A\0B", 3)),
        Record("\xD6\xD0\r\n\x80", ""),
    };
    // An empty cell, which must come back empty and not missing.
    rows[1].collectionMethod = "";
    Snapshot s = Group(7, rows, Action::Written);
    s.sent = 2;
    s.accepted = 1;
    s.filePath = "/tmp/文件.txt";
    s.operatorName = "张三";
    s.computer = "仓库-PC";
    {
        Archive archive(Path());
        ASSERT_TRUE(archive.Add(s));
        // Add sets the snapshot's id and UUID, which the checks below compare.
        EXPECT_GT(s.id, 0);
    }
    Archive again(Path());
    const std::optional<Snapshot> back = again.Load(s.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->records, rows);
    EXPECT_EQ(back->action, Action::Written);
    EXPECT_EQ(back->group, 7);
    EXPECT_EQ(back->label, s.label);
    EXPECT_EQ(back->groupCreated, s.groupCreated);
    EXPECT_EQ(back->port, "COM3");
    EXPECT_EQ(back->version, "V2.1");
    EXPECT_EQ(back->filePath, s.filePath);
    EXPECT_EQ(back->sent, 2);
    EXPECT_EQ(back->accepted, 1);
    EXPECT_EQ(back->recordCount, 2);
    EXPECT_EQ(back->takenAt, 1000);
    EXPECT_EQ(back->lastSeenAt, 1000);
    EXPECT_TRUE(history::IsUuid(back->uuid)) << back->uuid;
    EXPECT_EQ(back->uuid, s.uuid);
    EXPECT_EQ(back->operatorName, "张三");
    EXPECT_EQ(back->computer, "仓库-PC");
    // The next id was never stored, so Load returns nothing.
    EXPECT_FALSE(again.Load(s.id + 1));
}

TEST_F(ArchiveTest, AnIdenticalSnapshotOfTheSameGroupAndPortIsStoredOnceAndSeenAgain) {
    Archive archive(Path());
    const std::vector<records::LockRecord> rows = {Record("B100000000000001", "")};
    struct Step {
        const char* what;
        Snapshot snapshot;
        bool stored;
    };
    Snapshot otherPort = Group(1, rows);
    otherPort.port = "COM4";
    Snapshot noGroup = Group(1, rows, Action::Imported);
    noGroup.group.reset();
    std::vector<records::LockRecord> changed = rows;
    changed[0].authCode = "X";
    const Step steps[] = {
        {"first read", Group(1, rows), true},
        {"same read later", Group(1, rows, Action::Read, 2000), false},
        {"same read, the clock set back", Group(1, rows, Action::Read, 1500), false},
        {"another group", Group(2, rows), true},
        {"another port", otherPort, true},
        {"a record changed", Group(1, changed), true},
        {"back as before", Group(1, rows), true},
        {"a write of the same rows", Group(1, rows, Action::Written), true},
        {"no group", noGroup, true},
        {"no group again", noGroup, false},
    };
    std::vector<Snapshot> added;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        added.push_back(step.snapshot);
        // Add updates the snapshot in place, so added keeps each step's id, UUID and lastSeenAt
        // for the checks below.
        EXPECT_EQ(archive.Add(added.back()), step.stored);
    }
    // Seven of the ten steps are stored; the two repeats of the first read and the second snapshot
    // without a group are not. "back as before" is stored although its rows match the first read,
    // because a changed record came in between.
    EXPECT_EQ(archive.List({}).size(), 7u);
    // A repeat names the snapshot it repeats, which was seen again then.
    for (const Snapshot& repeat : {added[1], added[2]}) {
        EXPECT_EQ(repeat.id, added[0].id);
        EXPECT_EQ(repeat.uuid, added[0].uuid);
        // The 1500 step does not move lastSeenAt back from 2000.
        EXPECT_EQ(repeat.lastSeenAt, 2000); // never moved back
    }
    EXPECT_EQ(archive.Load(added[0].id)->takenAt, 1000);
    // List gives the newest first, so back() is the first read, whose lastSeenAt the repeats moved
    // to 2000.
    EXPECT_EQ(archive.List({}).back().lastSeenAt, 2000);
}

TEST_F(ArchiveTest, ASnapshotIsKnownByItsUuid) {
    Archive archive(Path());
    Snapshot given = Group(1, {Record("B1", "")});
    given.uuid = "0A1B2C3D-4E5F-4a6b-8c7d-9E0F1A2B3C4D"; // as another archive wrote it
    ASSERT_TRUE(archive.Add(given));
    Snapshot again = Group(2, {Record("B2", "")});
    again.uuid = given.uuid;
    // A snapshot with an already stored UUID is taken as that snapshot, whatever its content, and
    // gets its id.
    EXPECT_FALSE(archive.Add(again));
    EXPECT_EQ(again.id, given.id);
    again.uuid = "'); DROP TABLE snapshots; --";
    // A UUID that is not in UUID form makes Add throw, and the archive is unchanged, as the next
    // check shows.
    EXPECT_THROW(archive.Add(again), history::ArchiveError);
    EXPECT_EQ(archive.List({})[0].uuid, given.uuid);
    const std::string made[] = {history::NewUuid(), history::NewUuid()};
    EXPECT_NE(made[0], made[1]);
    // In the 8-4-4-4-12 form, index 14 is the first character of the third group (8+1+4+1) and
    // holds the version 4; index 19 (14+4+1) starts the fourth group and holds the variant, one of
    // 8, 9, a or b.
    EXPECT_TRUE(history::IsUuid(made[0]) && made[0][14] == '4' &&
                std::string("89ab").find(made[0][19]) != std::string::npos) // version 4
        << made[0];
}

TEST_F(ArchiveTest, ListsNewestFirstAndFindsAnyPartOfABarcodeOrCode) {
    Archive archive(Path());
    Snapshot a = Group(1, {Record("B100000000000001", "AAAA1111")}, Action::Read, 100);
    Snapshot b = Group(2, {Record("B200000000000002", "")}, Action::Read, 200);
    Snapshot c =
        Group(1, {Record("B300000000000003", "CCCC1111"), Record("X", "")}, Action::Deleted, 300);
    for (Snapshot* s : {&a, &b, &c})
        ASSERT_TRUE(archive.Add(*s));
    auto ids = [&](const history::ListFilter& filter) {
        std::vector<std::int64_t> result;
        for (const Snapshot& s : archive.List(filter))
            result.push_back(s.id);
        return result;
    };
    struct Case {
        const char* what;
        history::ListFilter filter;
        std::vector<std::int64_t> expected;
    };
    // Builds a ListFilter; the default limit of 10000 lets every case list all three snapshots.
    auto filter = [](std::optional<int> group, std::string text,
                     std::optional<std::int64_t> since = std::nullopt, int limit = 10000) {
        history::ListFilter f;
        f.group = group;
        f.text = std::move(text);
        f.since = since;
        f.limit = limit;
        return f;
    };
    // "since" 200 keeps b, taken at 200, so the bound is inclusive; "not across barcode and code"
    // shows a barcode and its code are searched apart, since "0001AAAA" spans the end of a's
    // barcode and the start of its code.
    const Case cases[] = {
        {"all", filter({}, ""), {c.id, b.id, a.id}},
        {"group 1", filter(1, ""), {c.id, a.id}},
        {"barcode part", filter({}, "00002"), {b.id}},
        {"code part in two", filter({}, "1111"), {c.id, a.id}},
        {"code part and group", filter(2, "1111"), {}},
        {"since", filter({}, "", 200), {c.id, b.id}},
        {"nothing", filter({}, "ZZZ"), {}},
        {"not across barcode and code", filter({}, "0001AAAA"), {}},
        {"limit", filter({}, "", std::nullopt, 1), {c.id}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(ids(k.filter), k.expected);
    }
    const Snapshot listed = archive.List(filter({}, "", std::nullopt, 1))[0];
    EXPECT_EQ(listed.recordCount, 2);
    // List gives the record count but leaves the records to Load.
    EXPECT_TRUE(listed.records.empty());
}

TEST_F(ArchiveTest, PruningRemovesOldAndOversizedSnapshotsButNeverTheNewestOfAGroup) {
    Archive archive(Path());
    // 2 is SQLite's incremental auto_vacuum.
    EXPECT_EQ(archive.Db().QueryInt("PRAGMA auto_vacuum"), 2); // freed pages go back
    EXPECT_EQ(archive.Limits().days, 365);
    // 1 << 30 bytes, 1 GiB.
    EXPECT_EQ(archive.Limits().maxBytes, std::int64_t{1} << 30);
    constexpr std::int64_t kDay = 86400;
    const std::int64_t now = 1000 * kDay;
    std::vector<std::int64_t> ids;
    // Group 1: three snapshots 400, 300 and 200 days old; group 2: one, 500 days old.
    for (std::int64_t age : {400, 300, 200}) {
        Snapshot s =
            Group(1, {Record("B" + std::to_string(age), "")}, Action::Read, now - age * kDay);
        archive.Add(s);
        ids.push_back(s.id);
    }
    Snapshot lone = Group(2, {Record("L", "")}, Action::Read, now - 500 * kDay);
    archive.Add(lone);

    // With the 365-day default, only the 400-day snapshot of group 1 is older and not its group's
    // newest; group 2's 500-day snapshot is kept as its only one.
    EXPECT_EQ(archive.Prune(now).snapshots, 1); // the 400-day one; group 2's is its newest
    EXPECT_FALSE(archive.Load(ids[0]));
    EXPECT_TRUE(archive.Load(lone.id));

    archive.SetLimits({250, std::int64_t{1} << 30});
    EXPECT_EQ(archive.Limits().days, 250);
    // At 250 days the 300-day snapshot goes; the 200-day one is within the limit.
    EXPECT_EQ(archive.Prune(now).snapshots, 1);
    EXPECT_FALSE(archive.Load(ids[1]));

    // A size limit no archive can meet: everything but the newest of each group goes.
    Snapshot extra = Group(1, {Record("E", "")}, Action::Read, now);
    archive.Add(extra);
    archive.SetLimits({10000, 1});
    // A 1-byte limit removes all that can go: the 200-day snapshot, while extra and lone stay as
    // their groups' newest.
    EXPECT_EQ(archive.Prune(now).snapshots, 1);
    EXPECT_FALSE(archive.Load(ids[2]));
    EXPECT_TRUE(archive.Load(extra.id));
    EXPECT_TRUE(archive.Load(lone.id));
}

TEST_F(ArchiveTest, PruningKeepsWhatIsCurrentTheCopiesBeforeDeletionsAndAnUnfinishedWrite) {
    Archive archive(Path());
    constexpr std::int64_t kDay = 86400;
    const std::int64_t now = 1000 * kDay;
    struct Entry {
        const char* what; // also its one barcode: no entry repeats another
        int group;
        Action action;
        std::int64_t takenDaysAgo;
        std::int64_t seenAgainDaysAgo; // 0: not seen again
        bool keptByAge;                // 365 days, 1 GiB
        bool keptBySize;               // then 365 days, 1 byte
    };
    const Entry entries[] = {
        {"unchanged for over a year, read again yesterday", 1, Action::Read, 500, 1, true, false},
        {"the same group exported yesterday (its newest)", 1, Action::Exported, 1, 0, true, true},
        {"an old read", 2, Action::Read, 450, 0, false, false},
        {"the copy before a deletion long ago", 2, Action::Deleted, 400, 0, false, false},
        {"the copy before a recent deletion", 2, Action::Deleted, 100, 0, true, true},
        {"the group read since (its newest)", 2, Action::Read, 10, 0, true, true},
        {"the group before a write cut off", 3, Action::Read, 200, 0, true, true},
        {"what was written then (its newest)", 3, Action::Written, 150, 0, true, true},
        {"the only snapshot of a group, old", 4, Action::Read, 600, 0, true, true},
        {"superseded within the day limit", 5, Action::Read, 300, 0, true, false},
    };
    std::vector<std::int64_t> ids;
    for (const Entry& e : entries) {
        Snapshot s = Group(e.group, {Record(e.what, "")}, e.action, now - e.takenDaysAgo * kDay);
        ASSERT_TRUE(archive.Add(s));
        ids.push_back(s.id);
        // The repeat is not stored but moves lastSeenAt, so the first entry, taken 500 days ago,
        // counts as seen yesterday.
        if (e.seenAgainDaysAgo) {
            s.takenAt = now - e.seenAgainDaysAgo * kDay;
            ASSERT_FALSE(archive.Add(s));
        }
    }
    // Makes group 5's 300-day read superseded, so only the size limit removes it.
    Snapshot successor = Group(5, {Record("its successor", "")}, Action::Read, now);
    archive.Add(successor);
    // Marks a write on group 3 that refers to the group's read (ids[6]); until EndWrite that read
    // is kept whatever its age or the size limit.
    const std::int64_t cutOff = archive.BeginWrite({0, 3, "COM3", 1, now, ids[6]});
    auto expectKept = [&](bool Entry::*kept) {
        // A pruned snapshot also leaves the pending uploads, so each entry is found in both places
        // or in neither.
        const std::vector<std::int64_t> pending = archive.PendingUploads(100);
        for (std::size_t i = 0; i < std::size(entries); ++i) {
            SCOPED_TRACE(entries[i].what);
            EXPECT_EQ(archive.Load(ids[i]).has_value(), entries[i].*kept);
            EXPECT_EQ(std::count(pending.begin(), pending.end(), ids[i]), entries[i].*kept);
        }
    };
    // By age, the 450-day read and the 400-day copy before a deletion go; the 500-day one seen
    // yesterday and group 4's only snapshot stay.
    EXPECT_EQ(archive.Prune(now).snapshots, 2);
    expectKept(&Entry::keptByAge);
    archive.SetLimits({365, 1});
    // With 1 byte, the superseded group 1 read and group 5 read go; the copy before the recent
    // deletion and the group 3 read under the write stay.
    EXPECT_EQ(archive.Prune(now).snapshots, 2);
    expectKept(&Entry::keptBySize);
    archive.EndWrite(cutOff); // the write over, its snapshot is like any other
    // After EndWrite the group 3 read is an ordinary superseded snapshot and the 1-byte limit
    // removes it.
    EXPECT_EQ(archive.Prune(now).snapshots, 1);
    EXPECT_FALSE(archive.Load(ids[6]));
}

TEST_F(ArchiveTest, FilesTheArchiveCannotUseFailWithSQLitesReasonAndOpenOnceItIsGone) {
    struct Case {
        const char* what;
        std::string path;
        std::string content; // written first unless empty
        const char* reason;  // SQLite's, in the message
    };
    const Case cases[] = {
        {"a missing directory", m_dir / "no/such/dir/history.sqlite3", "",
         "unable to open database file"},
        {"not a database", m_dir / "garbage.sqlite3", std::string(8192, 'x'),
         "file is not a database"},
        {"a directory", m_dir.Path(), "", "unable to open database file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.content.empty())
            test_files::WriteFile(k.path, k.content);
        // Both modes must fail the same way, browsing included.
        for (history::OpenMode mode : {history::OpenMode::Write, history::OpenMode::Browse}) {
            try {
                Archive archive(k.path, mode);
                ADD_FAILURE() << "opened";
            } catch (const history::ArchiveError& e) {
                EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
            }
        }
    }
    // The cause gone, the same path opens (nothing of the failure is kept).
    std::filesystem::remove(cases[1].path);
    Archive archive(cases[1].path);
    Snapshot s = Group(1, {Record("B1", "")});
    EXPECT_TRUE(archive.Add(s));
}

TEST_F(ArchiveTest, AnArchiveOfANewerSchemaIsRefusedAndLeftAlone) {
    { Archive archive(Path()); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // user_version 99 marks a schema newer than this archive knows, which must be refused in both
    // modes.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Archive archive(Path()), history::ArchiveError);
    EXPECT_THROW(Archive archive(Path(), history::OpenMode::Browse), history::ArchiveError);
}

} // namespace
