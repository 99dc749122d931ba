// quillon-cli history as a child process over a real archive file: listing
// with each filter, showing and exporting one snapshot, the retention limits,
// and refusals with their exit statuses.
#include "history/archive.h"
#include "tests/quillon-cli/cli_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CliHistoryTest : public ::testing::Test, public clitest::CliFixture {
protected:
    void SetUp() override {
        // The archive object lives only for SetUp and writes to the same file that every later
        // History call opens. Ages are seconds before now: 10 for the deletion, 1000 for the write
        // and 86400 * 365 (one year) for the read. Newest first, the CLI must therefore list
        // "deleted 1", "written 2", "read 1".
        history::Archive archive(Path());
        // Group 1 read long ago, group 2 written, group 1 deleted today.
        Add(archive, 1, history::Action::Read, 86400 * 365, {"B100000000000001"});
        Add(archive, 2, history::Action::Written, 1000, {"B200000000000002", "B200000000000003"});
        Add(archive, 1, history::Action::Deleted, 10, {"B100000000000001"});
    }
    // The same path is used by SetUp, by each History call and by the Archive reopened in the
    // retention test, so the child process sees exactly what SetUp stored.
    std::string Path() const { return Dir() / "history.sqlite3"; }
    clitest::CliRun History(std::vector<std::string> args) {
        // The fixed arguments go in front, so each case's own flags follow them. "--json" is
        // always passed because Actions and every check read run.Json().
        args.insert(args.begin(), {"history", "--json", "--archive", Path()});
        return Cli(args);
    }
    // takenAt is now minus `age`. Each barcode becomes one record of eight fields: "1", the group
    // as text, the barcode, "-", a fixed text, "AUTH" plus the barcode, and two empty fields. The
    // "--barcode AUTHB1" case matches that auth code, and the export test counts those 20-byte
    // codes.
    static void Add(history::Archive& archive, int group, history::Action action, std::int64_t age,
                    const std::vector<std::string>& barcodes) {
        history::Snapshot s;
        s.takenAt = std::time(nullptr) - age;
        s.action = action;
        s.port = "COM3";
        s.group = group;
        s.label = "\xB2\xD6\xBF\xE2"; // 仓库
        // Only a Written snapshot reports 2 sent. The others carry -1, and accepted copies
        // whichever value, so snapshot [1] in the listing is the only one expected to show
        // accepted 2.
        s.sent = action == history::Action::Written ? 2 : -1;
        s.accepted = s.sent;
        for (const std::string& b : barcodes)
            s.records.push_back({"1", std::to_string(group), b, "-", "\xCE\xB4\xBD\xE2\xCB\xF8",
                                 "AUTH" + b, "", ""});
        archive.Add(s);
    }
    // Labels are kept in the order the CLI returned them, so comparing them with a list also
    // checks the newest-first order.
    std::vector<std::string> Actions(const clitest::CliRun& run) {
        std::vector<std::string> actions;
        const nlohmann::json json = run.Json();
        for (const auto& s : json["snapshots"])
            actions.push_back(s["action"].get<std::string>() + " " +
                              std::to_string(s["group"].get<int>()));
        return actions;
    }
};

TEST_F(CliHistoryTest, ListsNewestFirstWithEachFilter) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    };
    // "0000003" matches only group 2's second barcode. "AUTHB1" matches no barcode, only group 1's
    // auth codes. The 30-day --since leaves out the year-old read. A filter that matches nothing
    // still exits 0 with an empty list.
    const Case cases[] = {
        {{}, {"deleted 1", "written 2", "read 1"}},
        {{"--group", "1"}, {"deleted 1", "read 1"}},
        {{"--barcode", "0000003"}, {"written 2"}},
        {{"--barcode", "AUTHB1"}, {"deleted 1", "read 1"}},
        {{"--since", "2000-01-01"}, {"deleted 1", "written 2", "read 1"}},
        {{"--since", history::LocalTimeText(std::time(nullptr) - 86400 * 30)},
         {"deleted 1", "written 2"}},
        {{"--barcode", "nowhere"}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.args));
        const clitest::CliRun run = History(k.args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Actions(run), k.expected);
    }
    // Index 0 is the deletion, the newest snapshot, which holds one record. A uuid of 36
    // characters is the hyphenated UUID text form.
    const nlohmann::json first = History({}).Json()["snapshots"][0];
    EXPECT_EQ(first["label"], "仓库");
    EXPECT_EQ(first["action_text"], "删除前");
    EXPECT_EQ(first["record_count"], 1);
    EXPECT_EQ(first["uuid"].get<std::string>().size(), 36u);
    EXPECT_EQ(first["last_seen"], first["taken_at"]);
    EXPECT_EQ(History({}).Json()["read_only"], false);
    EXPECT_EQ(History({}).Json()["snapshots"][1]["accepted"], 2);
}

// The kept codes are 20 bytes, which today's rule refuses: the export says
// so, and writes them only when told to.
TEST_F(CliHistoryTest, ShowsAndExportsOneSnapshot) {
    // The id comes from the listing rather than being assumed, because the archive numbers the
    // snapshots itself.
    const int id = History({"--group", "2"}).Json()["snapshots"][0]["id"];
    const std::string file = Dir() / "restored.txt";
    const clitest::CliRun refused = History({"--show", std::to_string(id), "--export", file});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("快照中有 2 条记录不符合规则，未导出"), std::string::npos)
        << refused.err;
    // The refusal must create no file at all, so the later run with --allow-invalid is the only
    // writer of `file`.
    EXPECT_FALSE(std::filesystem::exists(file));
    const clitest::CliRun run =
        History({"--show", std::to_string(id), "--export", file, "--allow-invalid"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json records = run.Json()["snapshot"]["records"];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["barcode"], "B200000000000003");
    EXPECT_EQ(records[1]["lock_state"], "未解锁");
    EXPECT_EQ(test_files::ReadFile(file), "2,B200000000000002,0,1,AUTHB200000000000002\r\n"
                                          "2,B200000000000003,0,1,AUTHB200000000000003\r\n");
}

TEST_F(CliHistoryTest, RetentionLimitsAreStoredAndPruneAtOnce) {
    // "64M" is expected back as 64 << 20 = 67,108,864 bytes. With a 30-day limit only the
    // 365-day-old read is older, so pruned is 1 and the two newer snapshots remain.
    const clitest::CliRun run = History({"--prune-days", "30", "--max-size", "64M"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Json()["prune_days"], 30);
    EXPECT_EQ(run.Json()["max_size"], 64 << 20);
    EXPECT_EQ(run.Json()["pruned"], 1); // group 1's old read; its deletion is the newest
    EXPECT_EQ(Actions(History({})), (std::vector<std::string>{"deleted 1", "written 2"}));
    // A fresh Archive, opened after the child has exited, reads the limit back from the file, so
    // the limit must have been stored and not only applied.
    history::Archive archive(Path());
    EXPECT_EQ(archive.Limits().days, 30);
}

TEST_F(CliHistoryTest, RefusalsHaveTheirExitStatus) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // Status 2 is expected for arguments that cannot be used: an unparseable date or size,
    // --export without --show, and zero days. Status 3 is expected for a snapshot id that is not
    // in the archive. Every case still prints JSON, with "ok" false.
    const Case cases[] = {
        {{"--show", "999"}, 3},      {{"--since", "yesterday"}, 2},
        {{"--max-size", "lots"}, 2}, {{"--export", "x.txt"}, 2}, // needs --show
        {{"--prune-days", "0"}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.args));
        const clitest::CliRun run = History(k.args);
        EXPECT_EQ(run.exitCode, k.exitCode) << run.out << run.err;
        EXPECT_FALSE(run.Json()["ok"]);
    }
    test_files::WriteFile(Dir() / "bad.sqlite3", std::string(4096, 'x'));
    // 4096 bytes of 'x' are not a database the archive can open. No --json is passed here, so the
    // message is looked for in stderr.
    const clitest::CliRun corrupt = Cli({"history", "--archive", Dir() / "bad.sqlite3"});
    EXPECT_EQ(corrupt.exitCode, 3);
    EXPECT_NE(corrupt.err.find("无法使用历史记录档案"), std::string::npos) << corrupt.err;
}

} // namespace
