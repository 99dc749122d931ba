// The upload worker against a real server: it drains its outbox once the
// server answers again (saying meanwhile that it cannot reach it), stops at
// once when destroyed mid-upload without leaving half a snapshot, and
// quillon-cli's synchronous sync reports what it did.
#include "team/outbox_upload.h"
#include "team/upload_worker.h"
#include "tests/team/fake_outbox.h"
#include "tests/team/team_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace team_test;
using State = team::UploadStatus::State;

constexpr team::WorkerTiming kQuick{std::chrono::milliseconds(100), std::chrono::milliseconds(400),
                                    std::chrono::seconds(60)};

team::TeamSettings SettingsOf(const std::string& user) {
    return team::ParseSettings(Conninfo(user));
}

// The main server down for a test's while, up again whatever happens.
class ServerDown {
public:
    ServerDown() { StopMainServer(); }
    ~ServerDown() {
        if (m_down)
            StartMainServer();
    }
    void Up() {
        StartMainServer();
        m_down = false;
    }

private:
    bool m_down = true;
};

TEST(UploadWorkerTest, DrainsOnceTheServerAnswersAgainEachSnapshotOnce) {
    FakeOutbox outbox;
    const std::string token = Token();
    std::vector<history::Snapshot> snapshots;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        snapshots.push_back(MakeSnapshot(token + std::to_string(i), 50));
        ids.push_back(outbox.Add(snapshots.back()));
    }
    std::atomic<int> changes{0};
    ServerDown down;
    team::UploadWorker worker(
        SettingsOf("op1"), outbox.Factory(), [&] { ++changes; }, kQuick);

    ASSERT_TRUE(WaitUntil([&] { return worker.Status().state == State::Unreachable; }));
    team::UploadStatus status = worker.Status();
    EXPECT_EQ(status.pending, 3);
    EXPECT_NE(status.reason.find("127.0.0.1"), std::string::npos) << status.reason;
    EXPECT_EQ(status.reason.find('\n'), std::string::npos);
    EXPECT_NE(team::StatusText(status).find("无法连接服务器"), std::string::npos);

    // A new snapshot while waiting to try again: counted, not yet sent.
    snapshots.push_back(MakeSnapshot(token + "3", 50));
    ids.push_back(outbox.Add(snapshots.back()));
    worker.Notify();
    EXPECT_TRUE(WaitUntil([&] { return worker.Status().pending == 4; }));

    down.Up();
    ASSERT_TRUE(WaitUntil([&] { return worker.Status().state == State::Synced; }))
        << team::StatusText(worker.Status());
    EXPECT_EQ(worker.Status().pending, 0);
    EXPECT_GT(changes.load(), 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(outbox.TimesMarked(ids[i]), 1);
        EXPECT_EQ(SnapshotsOnServer(snapshots[i].uuid), 1);
        EXPECT_EQ(RecordsOnServer(snapshots[i].uuid), 50);
    }

    // Synced, then told of one more: uploaded without waiting for the recheck.
    const history::Snapshot later = MakeSnapshot(token + "4", 1);
    const std::int64_t laterId = outbox.Add(later);
    worker.Notify();
    EXPECT_TRUE(WaitUntil([&] { return outbox.TimesMarked(laterId) == 1; }));
    EXPECT_EQ(SnapshotsOnServer(later.uuid), 1);
}

TEST(UploadWorkerTest, DestroyedMidUploadItStopsAtOnceAndLeavesNothing) {
    FakeOutbox outbox;
    const history::Snapshot big = MakeSnapshot(Token(), 20000);
    const std::int64_t id = outbox.Add(big);
    const team::Connection admin = ConnectAs("quillon_admin");
    const team::Connection watcher = ConnectAs("quillon_admin");
    {
        // The upload waits for the records' lock, mid-transaction.
        team::Transaction lock(admin.get());
        team::ExecScript(admin.get(), "LOCK TABLE quillon.records IN SHARE MODE");
        auto worker = std::make_unique<team::UploadWorker>(SettingsOf("op2"), outbox.Factory(),
                                                           nullptr, kQuick);
        ASSERT_TRUE(WaitUntil([&] {
            const team::Result r =
                team::Exec(watcher.get(), "SELECT count(*) FROM pg_stat_activity WHERE "
                                          "usename = 'op2' AND wait_event_type = 'Lock'");
            return team::Int64At(r.get(), 0, 0) > 0;
        }));
        const auto start = std::chrono::steady_clock::now();
        worker.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // The lock is gone: the server's side of the upload finds its client gone.
    ASSERT_TRUE(WaitUntil([&] {
        const team::Result r = team::Exec(
            watcher.get(), "SELECT count(*) FROM pg_stat_activity WHERE usename = 'op2'");
        return team::Int64At(r.get(), 0, 0) == 0;
    }));
    EXPECT_EQ(SnapshotsOnServer(big.uuid), 0);
    EXPECT_EQ(RecordsOnServer(big.uuid), 0);
    EXPECT_EQ(outbox.TimesMarked(id), 0);

    // The next start of the program sends it, once.
    team::UploadWorker again(SettingsOf("op2"), outbox.Factory(), nullptr, kQuick);
    ASSERT_TRUE(WaitUntil([&] { return again.Status().state == State::Synced; }))
        << team::StatusText(again.Status());
    EXPECT_EQ(SnapshotsOnServer(big.uuid), 1);
    EXPECT_EQ(RecordsOnServer(big.uuid), 20000);
    EXPECT_EQ(outbox.TimesMarked(id), 1);
}

TEST(UploadWorkerTest, SyncNowUploadsEverythingAndAFaultySnapshotHoldsNothingUp) {
    FakeOutbox outbox;
    const std::string token = Token();
    history::Snapshot broken = MakeSnapshot(token + "X", 1);
    broken.uuid = "not a uuid";
    const std::int64_t brokenId = outbox.Add(broken);
    history::Snapshot badName = MakeSnapshot(token + "Y", 1);
    badName.computer = "PC\xFF"; // not UTF-8: the server refuses this text
    const std::int64_t badNameId = outbox.Add(badName);
    std::vector<std::int64_t> good;
    for (int i = 0; i < 150; ++i) // more than one batch of the outbox
        good.push_back(outbox.Add(MakeSnapshot(token + std::to_string(i), 2)));
    const team::TeamSettings settings = SettingsOf("op1");

    const team::SyncReport report = team::SyncNow(settings, *outbox.Factory()());
    EXPECT_EQ(report.counts.stored, 150);
    EXPECT_EQ(report.counts.alreadyThere, 0);
    EXPECT_EQ(report.counts.refused, 2);
    EXPECT_FALSE(report.counts.refusal.empty());
    EXPECT_EQ(report.pending, 2);
    for (const std::int64_t id : good)
        EXPECT_EQ(outbox.TimesMarked(id), 1);
    EXPECT_EQ(outbox.TimesMarked(brokenId), 0);
    EXPECT_EQ(outbox.TimesMarked(badNameId), 0);

    // The worker says why it cannot finish, and keeps the rest flowing.
    team::UploadWorker worker(settings, outbox.Factory(), nullptr, kQuick);
    ASSERT_TRUE(WaitUntil([&] { return worker.Status().state == State::Failed; }));
    EXPECT_EQ(worker.Status().pending, 2);
    EXPECT_FALSE(worker.Status().reason.empty());
    const history::Snapshot more = MakeSnapshot(token + "Z", 1);
    const std::int64_t moreId = outbox.Add(more);
    EXPECT_TRUE(WaitUntil([&] { return outbox.TimesMarked(moreId) == 1; }));

    // Nothing pending but the refused ones: sync is quick and says so.
    const team::SyncReport again = team::SyncNow(settings, *outbox.Factory()());
    EXPECT_EQ(again.counts.stored, 0);
    EXPECT_EQ(again.counts.refused, 2);
    EXPECT_EQ(again.pending, 2);
}

TEST(UploadWorkerTest, SyncNowWithoutAServerThrowsLibpqsReason) {
    FakeOutbox outbox;
    outbox.Add(MakeSnapshot(Token(), 1));
    ServerDown down;
    try {
        team::SyncNow(SettingsOf("op1"), *outbox.Factory()());
        ADD_FAILURE() << "no error";
    } catch (const team::TeamError& e) {
        EXPECT_EQ(e.kind(), team::TeamError::Kind::Unreachable);
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(outbox.Count(), 1);
}

} // namespace
