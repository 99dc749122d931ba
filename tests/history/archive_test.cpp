// The archive against real SQLite files: what goes in comes back byte for
// byte, identical snapshots are stored once, the search finds any part of a
// barcode or code, pruning keeps the newest of every group, and files the
// archive cannot use fail with an error instead of a crash.
#include "history/archive.h"
#include "tests/common/files.h"
#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using history::Action;
using history::Archive;
using history::Snapshot;

records::LockRecord Record(const std::string& barcode, const std::string& auth) {
    return {"1",
            "3",
            barcode,
            "-",
            "\xCE\xB4\xBD\xE2\xCB\xF8",
            auth,
            "2024-05-06 09:24:00",
            "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"};
}

Snapshot Group(int group, std::vector<records::LockRecord> rows, Action action = Action::Read,
               std::int64_t at = 1000) {
    Snapshot s;
    s.takenAt = at;
    s.action = action;
    s.port = "COM3";
    s.version = "V2.1";
    s.group = group;
    s.label = "\xB2\xD6\xBF\xE2"; // 仓库
    s.groupCreated = "2024-01-01 08:00:00";
    s.records = std::move(rows);
    return s;
}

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
    rows[1].collectionMethod = "";
    Snapshot s = Group(7, rows, Action::Written);
    s.sent = 2;
    s.accepted = 1;
    s.filePath = "/tmp/文件.txt";
    {
        Archive archive(Path());
        ASSERT_TRUE(archive.Add(s));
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
    EXPECT_FALSE(again.Load(s.id + 1));
}

TEST_F(ArchiveTest, AnIdenticalSnapshotOfTheSameGroupAndPortIsStoredOnce) {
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
        {"another group", Group(2, rows), true},
        {"another port", otherPort, true},
        {"a record changed", Group(1, changed), true},
        {"back as before", Group(1, rows), true},
        {"a write of the same rows", Group(1, rows, Action::Written), true},
        {"no group", noGroup, true},
        {"no group again", noGroup, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Snapshot s = step.snapshot;
        EXPECT_EQ(archive.Add(s), step.stored);
    }
    EXPECT_EQ(archive.List({}).size(), 7u);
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
    auto filter = [](std::optional<int> group, std::string text,
                     std::optional<std::int64_t> since = std::nullopt, int limit = 10000) {
        history::ListFilter f;
        f.group = group;
        f.text = std::move(text);
        f.since = since;
        f.limit = limit;
        return f;
    };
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
    EXPECT_TRUE(listed.records.empty());
}

TEST_F(ArchiveTest, PruningRemovesOldAndOversizedSnapshotsButNeverTheNewestOfAGroup) {
    Archive archive(Path());
    EXPECT_EQ(archive.Db().QueryInt("PRAGMA auto_vacuum"), 2); // freed pages go back
    EXPECT_EQ(archive.Limits().days, 365);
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

    EXPECT_EQ(archive.Prune(now).snapshots, 1); // the 400-day one; group 2's is its newest
    EXPECT_FALSE(archive.Load(ids[0]));
    EXPECT_TRUE(archive.Load(lone.id));

    archive.SetLimits({250, std::int64_t{1} << 30});
    EXPECT_EQ(archive.Limits().days, 250);
    EXPECT_EQ(archive.Prune(now).snapshots, 1);
    EXPECT_FALSE(archive.Load(ids[1]));

    // A size limit no archive can meet: everything but the newest of each group goes.
    Snapshot extra = Group(1, {Record("E", "")}, Action::Read, now);
    archive.Add(extra);
    archive.SetLimits({10000, 1});
    EXPECT_EQ(archive.Prune(now).snapshots, 1);
    EXPECT_FALSE(archive.Load(ids[2]));
    EXPECT_TRUE(archive.Load(extra.id));
    EXPECT_TRUE(archive.Load(lone.id));
}

TEST_F(ArchiveTest, FilesTheArchiveCannotUseFailWithAnError) {
    struct Case {
        const char* what;
        std::string path;
        std::string content; // written first unless empty
    };
    const Case cases[] = {
        {"a missing directory", m_dir / "no/such/dir/history.sqlite3", ""},
        {"not a database", m_dir / "garbage.sqlite3", std::string(8192, 'x')},
        {"a directory", m_dir.Path(), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.content.empty())
            test_files::WriteFile(k.path, k.content);
        EXPECT_THROW(Archive archive(k.path), history::ArchiveError);
    }
}

TEST_F(ArchiveTest, AnArchiveOfANewerSchemaIsRefusedAndLeftAlone) {
    { Archive archive(Path()); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Archive archive(Path()), history::ArchiveError);
}

} // namespace
