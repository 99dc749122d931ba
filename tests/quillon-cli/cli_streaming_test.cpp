// quillon-cli against an unlocker that streams as a device does: a reply once
// begun comes whole whatever the PC purges, big groups over fast and slow
// links are read whole, and an export never passes part of a group off as
// the whole.
#include "tests/common/long_lock_lines.h"
#include "tests/quillon-cli/cli_harness.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

using clitest::CliFixture;
using clitest::CliRun;

namespace {

class CliStreamingTest : public ::testing::Test, public CliFixture {
protected:
    // An unlocker in this process at DIR/COM3 whose group reads answer `reply`.
    unlocker_sim::Simulator& StartWithRecordReply(const std::string& reply) {
        unlocker_sim::Options options;
        options.linkPath = Dir() / "COM3";
        options.groups = unlocker_sim::SampleGroups(1, 1);
        m_sim = std::make_unique<unlocker_sim::Simulator>(options);
        std::string error;
        EXPECT_TRUE(m_sim->Start(&error)) << error;
        m_sim->SetReplyOverride("AT+IREADLOCK2=", reply);
        return *m_sim;
    }

    std::unique_ptr<unlocker_sim::Simulator> m_sim;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The first read fills its 262,144-byte buffer; the library reads the rest of
// the reply off, the retry with a larger buffer gets the whole group.
TEST_F(CliStreamingTest, AGroupLargerThanTheFirstBufferIsReadWhole) {
    auto& sim = StartWithRecordReply(test_lines::LongLockLines(4000) + "OK\r\n");
    const CliRun run = Cli({"records", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(doc["records"].size(), 4000u);
    EXPECT_EQ(doc["unreadable_lines"], 0);
    EXPECT_EQ(doc["records"][3999]["barcode"], "BAR0000000003999");
    EXPECT_GE(sim.Purges(), 2); // the first try was given up, the device went on
}

// A group with a line that cannot be read is not exported as if whole.
TEST_F(CliStreamingTest, AnExportRefusesAGroupNotReadWhole) {
    StartWithRecordReply(test_lines::LongLockLines(3) + "1,CUT-SHORT,-,1\r\n" +
                         test_lines::LongLockLines(2) + "OK\r\n");
    const std::string file = Dir() / "g1.txt";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::size_t written; // lines in the file, 0: no file
    } cases[] = {
        {{"records", "1", "--export", file}, 5, 0},
        {{"records", "1", "--allow-partial"}, 2, 0}, // only with --export
        {{"records", "1", "--export", file, "--allow-partial"}, 0, 5},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        const std::string what = ::testing::PrintToString(c.args) + "\n" + run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(std::filesystem::exists(file), c.written > 0) << what;
        if (c.exitCode == 5) {
            EXPECT_NE(run.err.find("1 行无法识别，分组未完整读取，未导出任何记录"),
                      std::string::npos)
                << what;
        }
        if (c.written > 0) {
            EXPECT_EQ(test_files::ReadFile(file).size(), c.written * 57) << what;
        }
    }
}

// A serial adapter at 115200 baud: a 2,200-record group takes longer than
// the long reads' 15 s; it is read whole while its bytes keep coming, and a
// write of 2,500 records is verified by a read-back over the same link.
TEST_F(CliStreamingTest, ASlowLinkReadsAndVerifiesBigGroups) {
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "2200", "--baud", "115200"}));
    auto start = std::chrono::steady_clock::now();
    CliRun run = Cli({"records", "1", "--json"}, std::chrono::seconds(90));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Json()["records"].size(), 2200u);
    EXPECT_GT(SecondsSince(start), 15.0) << "the link is slower than the limit";

    // Every record with its code: the group read back is about 197 KB,
    // more than the 172,800 bytes that 15 s carry at this rate.
    std::string lines;
    for (int i = 0; i < 2500; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "1,%016d,0,1,0123456789ABCDEF0123456789ABCDEF\r\n", i);
        lines += line;
    }
    const std::string file = Dir() / "import.txt";
    test_files::WriteFile(file, lines);
    run = Cli({"write", "1", file, "--json"}, std::chrono::seconds(120));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Json()["accepted"], 2500);
    EXPECT_EQ(run.Json()["read_back"]["missing"], 0);
    EXPECT_EQ(run.Json()["read_back"]["extra"], 0);
}
