// quillon-cli keeps the record history as the program does: what it reads,
// writes and deletes leaves snapshots in the same archive, the copy before a
// deletion is kept first (the deletion is refused when it cannot be), and
// --no-history keeps nothing.
#include "history/archive.h"
#include "tests/quillon-cli/cli_harness.h"

#include <gtest/gtest.h>

using clitest::CliFixture;
using clitest::CliRun;

namespace {

class CliArchiveTest : public ::testing::Test, public CliFixture {
protected:
    std::string Archive() const { return Dir() / "h.sqlite3"; }
    CliRun Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--json", "--archive", Archive()});
        return Cli(args);
    }
    // "action group count" of each snapshot, oldest first.
    std::vector<std::string> Kept() {
        history::Archive archive(Archive(), history::OpenMode::Browse);
        std::vector<std::string> kept;
        for (const history::Snapshot& s : archive.List({}))
            kept.insert(kept.begin(), std::string(history::ActionText(s.action)) + " " +
                                          std::to_string(s.group.value_or(-1)) + " " +
                                          std::to_string(s.recordCount));
        return kept;
    }
};

} // namespace

TEST_F(CliArchiveTest, ReadsWritesAndDeletionsLeaveTheirSnapshots) {
    ASSERT_TRUE(StartSim({"--groups", "2", "--records", "3"}));
    test_files::WriteFile(Dir() / "in.txt", clitest::ImportLines(4));
    EXPECT_EQ(Run({"records", "1"}).exitCode, 0);
    EXPECT_EQ(Run({"write", "1", Dir() / "in.txt"}).exitCode, 0);
    EXPECT_EQ(Run({"delete-group", "1", "--yes"}).exitCode, 0);
    EXPECT_EQ(Run({"records", "2", "--no-history"}).exitCode, 0);
    const CliRun all = Run({"delete-all", "--yes"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.Json()["history"]["kept"], 1);
    EXPECT_EQ(Kept(),
              (std::vector<std::string>{"读取 1 3", "写入 1 4", "删除前 1 4", "删除前 2 3"}));
    history::Archive archive(Archive(), history::OpenMode::Browse);
    const history::Snapshot written = *archive.Load(archive.List({}).at(2).id);
    EXPECT_EQ(written.sent, 4);
    EXPECT_EQ(written.accepted, 4);
    EXPECT_EQ(written.port, "COM3");
    EXPECT_FALSE(written.operatorName.empty());
}

// A deletion whose copy cannot be kept is not sent, unless told so.
TEST_F(CliArchiveTest, ADeletionWaitsForItsCopy) {
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "3"}));
    {
        history::Archive holder(Archive());
        holder.Db().Execute("BEGIN EXCLUSIVE"); // another program holds it
        const CliRun refused = Run({"delete-group", "1", "--yes"});
        EXPECT_EQ(refused.exitCode, 6) << refused.err;
        EXPECT_NE(refused.err.find("删除前无法存入历史记录"), std::string::npos) << refused.err;
        EXPECT_EQ(Run({"records", "1"}).Json()["records"].size(), 3u) << "not deleted";
        EXPECT_EQ(Run({"delete-group", "1", "--yes", "--no-history"}).exitCode, 0);
    }
    EXPECT_EQ(Run({"records", "1"}).Json()["records"].size(), 0u);
}
