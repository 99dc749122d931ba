// Uploads and the team search against a real server: found by any part of
// a barcode or code within one of the two, with who uploaded it; stored
// once however often it is sent; code page 936 bytes unchanged; an upload
// cut off midway leaves nothing.
#include "team/pg.h"
#include "team/team_search.h"
#include "team/uploader.h"
#include "tests/team/team_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using namespace team_test;

std::vector<std::string> UuidsOf(const std::vector<team::TeamSnapshot>& found) {
    std::vector<std::string> uuids;
    for (const team::TeamSnapshot& t : found)
        uuids.push_back(t.snapshot.uuid);
    return uuids;
}

TEST(TeamUploadTest, FindsAnyPartOfABarcodeOrCodeNeverAcrossTheTwo) {
    const std::string token = Token();
    const int group = 100000 + static_cast<int>(std::hash<std::string>{}(token) % 800000);
    // A: op1 at PC-A, group `group`; B: op2 at PC-B, group + 1, later.
    history::Snapshot a = MakeSnapshot("A" + token, 3, group, 1700000000);
    a.operatorName = "张三";
    a.computer = "PC-A";
    history::Snapshot b = MakeSnapshot("B" + token, 2, group + 1, 1700000100);
    b.operatorName = "li";
    b.computer = "PC-B";
    b.records[0].barcode = "50%_off\xD3" + token;
    {
        const team::Connection op1 = ConnectAs("op1");
        EXPECT_EQ(team::Upload(op1.get(), a), team::UploadResult::Stored);
        const team::Connection op2 = ConnectAs("op2");
        EXPECT_EQ(team::Upload(op2.get(), b), team::UploadResult::Stored);
    }

    struct Case {
        const char* what;
        std::string text;
        std::optional<int> group;
        std::optional<std::int64_t> since;
        std::vector<std::string> found;
    };
    const std::string A = a.uuid, B = b.uuid;
    const Case cases[] = {
        {"a whole barcode", "A" + token + "1", group, {}, {A}},
        {"the middle of a barcode", token.substr(2, 4), group, {}, {A}},
        {"any group, newest first", token, {}, {}, {B, A}},
        {"a part of a code", "E2A" + token.substr(0, 3), group, {}, {A}},
        {"the end of a barcode and the start of the code", token + "0CODE", {}, {}, {}},
        {"the group filter", token, group + 1, {}, {B}},
        {"taken since", token, {}, 1700000050, {B}},
        {"LIKE's wildcards are plain bytes", "%_", group + 1, {}, {B}},
        {"an underscore alone", "_off", group + 1, {}, {B}},
        {"a wildcard finds nothing else", "%", group, {}, {}},
        {"digits of the escape of byte 0xD3 are no match", "323", group + 1, {}, {}},
        {"the byte 0xD3 itself", "\xD3" + token, {}, {}, {B}},
        {"nothing of the kind", "ZZ" + token, {}, {}, {}},
    };
    const team::Connection op1 = ConnectAs("op1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        team::TeamFilter filter;
        filter.text = c.text;
        filter.group = c.group;
        filter.since = c.since;
        EXPECT_EQ(UuidsOf(team::SearchTeam(op1.get(), filter)), c.found);
    }

    // Who and where, and the uploader as the server saw it.
    team::TeamFilter filter;
    filter.text = token;
    const std::vector<team::TeamSnapshot> found = team::SearchTeam(op1.get(), filter);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].snapshot.operatorName, "li");
    EXPECT_EQ(found[0].snapshot.computer, "PC-B");
    EXPECT_EQ(found[0].uploadedBy, "op2");
    EXPECT_EQ(found[1].snapshot.operatorName, "张三");
    EXPECT_EQ(found[1].snapshot.computer, "PC-A");
    EXPECT_EQ(found[1].uploadedBy, "op1");
    EXPECT_EQ(found[1].snapshot.recordCount, 3);
    EXPECT_TRUE(found[1].snapshot.records.empty());
    filter.limit = 1;
    EXPECT_EQ(UuidsOf(team::SearchTeam(op1.get(), filter)), std::vector<std::string>{B});
}

TEST(TeamUploadTest, AnUploadRepeatedIsStoredOnceAndTwoPcsAreTwoSnapshots) {
    const std::string token = Token();
    const history::Snapshot pc1 = MakeSnapshot(token, 5);
    // The same group read at another PC: its own snapshot and UUID.
    history::Snapshot pc2 = pc1;
    pc2.uuid = NewUuid();
    pc2.computer = "PC-2";
    struct Step {
        const char* user;
        const history::Snapshot& snapshot;
        team::UploadResult result;
    };
    const Step steps[] = {
        {"op1", pc1, team::UploadResult::Stored},
        {"op1", pc1, team::UploadResult::AlreadyThere}, // the answer was lost: sent again
        {"op2", pc2, team::UploadResult::Stored},
        {"op2", pc1, team::UploadResult::AlreadyThere}, // never a copy under another uploader
        {"op2", pc2, team::UploadResult::AlreadyThere},
    };
    for (const Step& step : steps) {
        const team::Connection conn = ConnectAs(step.user);
        EXPECT_EQ(team::Upload(conn.get(), step.snapshot), step.result);
    }
    for (const history::Snapshot* s : {&pc1, static_cast<const history::Snapshot*>(&pc2)}) {
        EXPECT_EQ(SnapshotsOnServer(s->uuid), 1);
        EXPECT_EQ(RecordsOnServer(s->uuid), 5);
    }
    const team::Connection op1 = ConnectAs("op1");
    team::TeamFilter filter;
    filter.text = token;
    const std::vector<team::TeamSnapshot> found = team::SearchTeam(op1.get(), filter);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].uploadedBy == "op1" ? found[1].uploadedBy : found[0].uploadedBy, "op2");
}

TEST(TeamUploadTest, CodePage936BytesComeBackUnchanged) {
    const std::string token = Token();
    history::Snapshot s = MakeSnapshot(token, 0, 7);
    s.records = {
        // A lone lead byte at the end, bytes no code page 936 character uses,
        // 0x5C as the trail byte of a double-byte character, a NUL, CR LF.
        {"1", "7", token + "\x81", "-", "\xCE\xB4\xBD\xE2\xCB\xF8", "\x80\xFF" + token,
         "2024-05-06 09:24:00", "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"},
        {"2", "7", "\x95\x5C" + token, std::string("A\0B", 3), "\xD2\xD1\xBD\xE2\xCB\xF8",
         "\\" + token + "\\", "\r\n", ""},
        {"", "", "", "", "", "", "", ""},
    };
    s.port = "COM\xA3\xB3";
    s.version = "V\x95\x5C\xFF";
    s.label = std::string("\x81\x00\xFE", 3);
    s.groupCreated = "2024-01-01\r\n";
    s.filePath = "/home/op/记录 1.txt";
    s.action = history::Action::Written;
    s.sent = 3;
    s.accepted = 2;
    s.lastSeenAt = s.takenAt + 3600;

    const team::Connection op1 = ConnectAs("op1");
    ASSERT_EQ(team::Upload(op1.get(), s), team::UploadResult::Stored);
    const std::optional<team::TeamSnapshot> back = team::LoadTeamSnapshot(op1.get(), s.uuid);
    ASSERT_TRUE(back);
    const history::Snapshot& b = back->snapshot;
    EXPECT_EQ(b.records, s.records);
    EXPECT_EQ(b.uuid, s.uuid);
    EXPECT_EQ(b.port, s.port);
    EXPECT_EQ(b.version, s.version);
    EXPECT_EQ(b.label, s.label);
    EXPECT_EQ(b.groupCreated, s.groupCreated);
    EXPECT_EQ(b.filePath, s.filePath);
    EXPECT_EQ(b.action, history::Action::Written);
    EXPECT_EQ(b.group, 7);
    EXPECT_EQ(b.sent, 3);
    EXPECT_EQ(b.accepted, 2);
    EXPECT_EQ(b.recordCount, 3);
    EXPECT_EQ(b.takenAt, s.takenAt);
    EXPECT_EQ(b.lastSeenAt, s.lastSeenAt);
    EXPECT_EQ(back->uploadedBy, "op1");
    EXPECT_EQ(b.id, 0);

    // The odd bytes are searchable as they are.
    for (const std::string& part :
         {std::string("\x95\x5C") + token, "\x80\xFF" + token, token + "\x81", "\\" + token}) {
        team::TeamFilter filter;
        filter.text = part;
        EXPECT_EQ(UuidsOf(team::SearchTeam(op1.get(), filter)), std::vector<std::string>{s.uuid});
    }
    // Unknown or malformed UUIDs are simply not there.
    EXPECT_FALSE(team::LoadTeamSnapshot(op1.get(), NewUuid()));
    EXPECT_FALSE(team::LoadTeamSnapshot(op1.get(), "not-a-uuid"));
}

TEST(TeamUploadTest, AnUploadCutOffMidwayLeavesNothingAndTheRetryStoresItOnce) {
    const history::Snapshot s = MakeSnapshot(Token(), 3300);
    const team::Connection admin = ConnectAs("quillon_admin");
    const team::Connection watcher = ConnectAs("quillon_admin");
    std::optional<team::TeamError> error;
    std::thread upload;
    bool ended = false;
    {
        // The records wait for this lock: the snapshot row is in, the records
        // not yet, when the session is ended.
        team::Transaction lock(admin.get());
        team::ExecScript(admin.get(), "LOCK TABLE quillon.records IN SHARE MODE");
        upload = std::thread([&] {
            try {
                const team::Connection op1 = ConnectAs("op1");
                team::Upload(op1.get(), s);
            } catch (const team::TeamError& e) {
                error = e;
            }
        });
        ended = WaitUntil([&] {
            const team::Result r = team::Exec(
                watcher.get(), "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                               "WHERE usename = 'op1' AND wait_event_type = 'Lock'");
            return team::Int64At(r.get(), 0, 0) > 0;
        });
    }
    upload.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), team::TeamError::Kind::Unreachable) << error->what();
    EXPECT_EQ(SnapshotsOnServer(s.uuid), 0);
    EXPECT_EQ(RecordsOnServer(s.uuid), 0);

    const team::Connection op1 = ConnectAs("op1");
    EXPECT_EQ(team::Upload(op1.get(), s), team::UploadResult::Stored);
    EXPECT_EQ(team::Upload(op1.get(), s), team::UploadResult::AlreadyThere);
    EXPECT_EQ(SnapshotsOnServer(s.uuid), 1);
    EXPECT_EQ(RecordsOnServer(s.uuid), 3300);
}

} // namespace
