// Two PCs, each with its own local archive and its own operator role, share
// one team archive: what one writes, the other finds, with who and where. A
// PC that was offline uploads everything once the server is back, nothing
// twice. quillon-cli as a child process against unlocker-sim and a real
// PostgreSQL server (tests/team/team_server.sh).
#include "tests/quillon-cli/cli_harness.h"
#include "tests/team/team_server.h"

#include <gtest/gtest.h>

#include <cstdlib>

using clitest::CliFixture;
using clitest::CliRun;

namespace {

class CliTeamTest : public ::testing::Test, public CliFixture {
protected:
    // quillon-cli as the PC `pc` (1 or 2): its own settings (HOME), archive
    // and operator role.
    CliRun Pc(int pc, std::vector<std::string> args) {
        const std::string home = Dir() / ("home" + std::to_string(pc));
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        args.insert(args.end(),
                    {"--json", "--archive", Dir() / ("pc" + std::to_string(pc) + ".sqlite3")});
        return Cli(args);
    }
    void SetUp() override {
        m_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        for (int pc : {1, 2})
            ASSERT_EQ(Pc(pc, {"team", "configure", team_test::Conninfo("op" + std::to_string(pc))})
                          .exitCode,
                      0);
    }
    void TearDown() override { setenv("HOME", m_home.c_str(), 1); }

    std::string m_home;
};

} // namespace

TEST_F(CliTeamTest, WhatOnePcWritesTheOtherFinds) {
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "1"}));
    // A barcode no other test wrote: 16 bytes.
    const std::string barcode = "T" + team_test::Token() + "1234567";
    test_files::WriteFile(Dir() / "in.txt",
                          "1," + barcode + ",0,1,0123456789ABCDEF0123456789ABCDEF\r\n");

    // PC 1 writes while the server is down: kept locally, waiting.
    team_test::StopMainServer();
    ASSERT_EQ(Pc(1, {"write", "1", Dir() / "in.txt"}).exitCode, 0);
    const CliRun offline = Pc(1, {"team", "sync"});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_NE(offline.err.find("无法连接服务器"), std::string::npos) << offline.err;
    EXPECT_GE(offline.Json()["pending"], 1);
    team_test::StartMainServer();

    // Back: everything goes up once, nothing twice.
    const CliRun synced = Pc(1, {"team", "sync"});
    ASSERT_EQ(synced.exitCode, 0) << synced.err;
    EXPECT_GE(synced.Json()["stored"], 1);
    EXPECT_EQ(synced.Json()["pending"], 0);
    const CliRun again = Pc(1, {"team", "sync"});
    EXPECT_EQ(again.Json()["stored"], 0);
    EXPECT_EQ(Pc(1, {"team", "status"}).Json()["schema_version"], 1);

    // PC 2 finds it by a part of the barcode, with who and where.
    const CliRun found = Pc(2, {"history", "--team", "--barcode", barcode.substr(3, 9)});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const nlohmann::json snapshots = found.Json()["snapshots"];
    ASSERT_EQ(snapshots.size(), 1u) << snapshots.dump();
    EXPECT_EQ(snapshots[0]["action"], "written");
    EXPECT_EQ(snapshots[0]["uploaded_by"], "op1");
    EXPECT_FALSE(snapshots[0]["operator"].get<std::string>().empty());
    EXPECT_FALSE(snapshots[0]["computer"].get<std::string>().empty());
    const CliRun shown =
        Pc(2, {"history", "--team", "--show", snapshots[0]["uuid"].get<std::string>()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.Json()["snapshot"]["records"][0]["barcode"], barcode);
}

// An operator's role can add and read, never prune.
TEST_F(CliTeamTest, OnlyTheAdministratorPrunes) {
    const CliRun refused = Pc(1, {"team", "prune", "--older-than", "30"});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    const CliRun pruned = Pc(1, {"team", "--conninfo", team_test::Conninfo("quillon_admin"),
                                 "prune", "--older-than", "100000"});
    EXPECT_EQ(pruned.exitCode, 0) << pruned.err;
}
