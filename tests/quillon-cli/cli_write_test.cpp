// check and write: invalid files refused with their line numbers before the
// unlocker hears of them, and writes that stop part-way reported as such.
#include "tests/quillon-cli/cli_harness.h"

#include <gtest/gtest.h>

#include <csignal>

using clitest::CliFixture;
using clitest::CliRun;
using clitest::ImportLines;
using test_files::WriteFile;

namespace {

// File writes the bytes to Dir()/name and returns the path, so repeated calls with the default
// name overwrite one import.txt. RecordsOnUnlocker reads a group back through the CLI itself and
// counts what the unlocker holds.
class CliWriteTest : public ::testing::Test, public CliFixture {
protected:
    std::string File(const std::string& bytes, const std::string& name = "import.txt") {
        const std::string path = Dir() / name;
        WriteFile(path, bytes);
        return path;
    }
    std::size_t RecordsOnUnlocker(int group) {
        const CliRun run = Cli({"records", std::to_string(group), "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.Json()["records"].size();
    }
};

// The line numbers are collected in the order the problems are reported, so comparing them with a
// list also checks that order.
std::vector<std::size_t> ProblemLines(const nlohmann::json& doc) {
    std::vector<std::size_t> lines;
    for (const nlohmann::json& p : doc["problems"])
        lines.push_back(p["line"].get<std::size_t>());
    return lines;
}

// This auth code is 32 characters long. kAuth.substr(1) yields the 31-byte code of the invalid
// case.
const std::string kAuth = "0123456789ABCDEF0123456789ABCDEF";

} // namespace

TEST_F(CliWriteTest, CheckListsEveryInvalidLineWithItsNumberAndReason) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::size_t> badLines;
        std::string reason; // of the first bad line
    };
    const Case cases[] = {
        {"valid, blank lines and LF or CR alone",
         "1,AAAAAAAAAAAAAAAA,0,1,\n\n1,BBBBBBBBBBBBBBBB,0,0," + kAuth + "\r1,CCCCCCCCCCCCCCCC,0,1,",
         {},
         ""},
        {"empty file", "", {}, ""},
        {"short barcode",
         "1,AAAAAAAAAAAAAAAA,0,1,\r\n1,SHORT,0,1,\r\n",
         {2},
         "条码须为16字节，现为5字节"},
        {"authorization code of 31 bytes",
         "1,AAAAAAAAAAAAAAAA,0,1," + kAuth.substr(1) + "\r\n",
         {1},
         "授权码"},
        {"too few commas, counted by line",
         "\r\n\r\n1,AAAAAAAAAAAAAAAA,0,1\r\nx\r\n",
         {3, 4},
         "字段不足"},
        {"not code page 936",
         "1,AAAAAAAAAAAAAAA\xFF,0,1,\r\n1,AAAAAAAAAAAAAAAA,0,1,\r\n",
         {1},
         "不是代码页 936"},
        {"a comma in the barcode shifts the fields", "1,AAAAAAA,AAAAAAAA,0,1,\r\n", {1}, "条码"},
        {"a lock state neither 0 nor 1",
         "1,AAAAAAAAAAAAAAAA,0,1,\r\n1,AAAAAAAAAAAAAAAA,0, 1,\r\n1,AAAAAAAAAAAAAAAA,0,2,\r\n",
         {2, 3},
         "锁状态"},
        {"eight Chinese characters are 16 bytes",
         "1,\xB5\xE7\xD7\xD3\xCB\xF8\xB5\xE7\xD7\xD3\xCB\xF8\xB5\xE7\xD7\xD3,0,1,\r\n",
         {},
         ""},
    };
    // The exit status is 3 as soon as any line is bad. Only the first problem's reason is
    // compared, by substring.
    for (const Case& c : cases) {
        const CliRun run = Cli({"check", File(c.bytes), "--json"});
        const nlohmann::json doc = run.Json();
        EXPECT_EQ(run.exitCode, c.badLines.empty() ? 0 : 3) << c.what << "\n" << run.out;
        EXPECT_EQ(ProblemLines(doc), c.badLines) << c.what;
        if (!c.badLines.empty()) {
            EXPECT_NE(doc["problems"][0]["reason"].get<std::string>().find(c.reason),
                      std::string::npos)
                << c.what << ": " << doc["problems"][0]["reason"];
            // The same file without --json must name the first bad line in the human prefix "第 N
            // 行：".
            const CliRun human = Cli({"check", File(c.bytes)});
            EXPECT_NE(human.out.find("第 " + std::to_string(c.badLines[0]) + " 行："),
                      std::string::npos)
                << c.what << "\n"
                << human.out;
        }
    }
    // Running check must add no log line.
    EXPECT_TRUE(LogMessages().empty()) << "checking is not an import";
}

TEST_F(CliWriteTest, WriteRefusesAnInvalidFileBeforeTheUnlockerHearsOfIt) {
    // One answered command and the simulator hangs up: a refused write that
    // sent anything would leave the connect below without an unlocker.
    ASSERT_TRUE(StartSim({"--groups", "3", "--records", "3", "--hang-up-after", "1"}));
    const std::string bad =
        File(ImportLines(3) + "1,SHORT,0,1,\r\n" + ImportLines(2, 3) + "oops\r\n");
    const CliRun run = Cli({"write", "1", bad, "--json"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(ProblemLines(doc), (std::vector<std::size_t>{4, 7}));
    // The absent "port" key and accepted 0 show that the refusal came before any port was opened.
    EXPECT_EQ(doc["accepted"], 0);
    EXPECT_FALSE(doc.contains("port"));
    EXPECT_EQ(Cli({"write", "1", File("1,AAAAAAAAAAAAAAA\xB5,0,1,\r\n")}).exitCode, 3);
    // A file of blank lines holds no record. write refuses it with status 3, although check
    // accepts an empty file.
    const CliRun empty = Cli({"write", "1", File("\r\n\r\n")});
    EXPECT_EQ(empty.exitCode, 3);
    EXPECT_NE(empty.err.find("文件中没有记录"), std::string::npos) << empty.err;
    // The simulator still runs and connect succeeds only if none of the three refused writes sent
    // a command, since the simulator answers one command and then hangs up.
    EXPECT_TRUE(SimRunning());
    EXPECT_EQ(Cli({"connect"}).exitCode, 0);
    // The program logs an import once the file is open; no write line follows.
    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.rfind("从文件[", 0), 0u) << message;
}

TEST_F(CliWriteTest, WriteFlushesTheGroupAndWritesEveryRecordWithItsGroupNumber) {
    ASSERT_TRUE(StartSim());
    const std::string file = File(ImportLines(5));
    // Group 2 is the number given on the command line, and the records read back carry it as their
    // group.
    const CliRun run = Cli({"write", "2", file, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(doc["record_count"], 5);
    EXPECT_EQ(doc["accepted"], 5);
    EXPECT_EQ(doc["refused"], nlohmann::json::array());
    EXPECT_EQ(doc["not_sent"], 0);
    EXPECT_TRUE(doc["stop_reason"].is_null());

    const nlohmann::json back = Cli({"records", "2", "--json"}).Json();
    // The simulator's earlier records in group 2 are gone after the write, so exactly the five
    // written records remain.
    ASSERT_EQ(back["records"].size(), 5u); // the three sample records were flushed
    EXPECT_EQ(back["records"][1]["group"], "2");
    EXPECT_EQ(back["records"][1]["barcode"], "0000000000000001");
    EXPECT_EQ(back["records"][0]["lock_state"], "已解锁");
    EXPECT_EQ(back["records"][0]["auth_code"], kAuth);
    EXPECT_EQ(back["records"][1]["lock_state"], "未解锁");
    // Group 1 still holds its three records: the flush and the write touch only the chosen group.
    EXPECT_EQ(RecordsOnUnlocker(1), 3u);

    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"从文件[" + file + "]中导入电子锁授权信息",
                                                       "写入电子锁信息到解锁器"}));
    // The human form prints the success text on stdout and the progress line on stderr.
    const CliRun human = Cli({"write", "2", file});
    EXPECT_NE(human.out.find("写入解锁器成功！解锁器接受了 5/5 条记录"), std::string::npos)
        << human.out;
    EXPECT_NE(human.err.find("写入：5/5（100%）"), std::string::npos) << human.err;
}

TEST_F(CliWriteTest, RefusedRecordsGiveStatus4WithTheirLineNumbers) {
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "3", "--refuse-writes"}));
    const CliRun run = Cli({"write", "1", File("\r\n" + ImportLines(3)), "--json"});
    EXPECT_EQ(run.exitCode, 4) << run.out;
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(doc["accepted"], 0);
    EXPECT_EQ(doc["refused"], (nlohmann::json{2, 3, 4}));
    EXPECT_EQ(doc["not_sent"], 0);
    EXPECT_NE(doc["error"].get<std::string>().find("0/3"), std::string::npos);
}

TEST_F(CliWriteTest, APulledCableStopsTheWriteWithTheCountAccepted) {
    // Answered: battery, clock, group flush, then three records; then the
    // line is gone. Record 4 may still have gone out before the library saw
    // that (it then waits for no answer); nothing after it does, and the
    // write stops as "not connected", not as three silent records.
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "1", "--hang-up-after", "6"}));
    const CliRun run = Cli({"write", "1", File(ImportLines(10)), "--json"});
    EXPECT_EQ(run.exitCode, 4) << run.out;
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(doc["accepted"], 3);
    const int notSent = doc["not_sent"].get<int>();
    EXPECT_TRUE(notSent == 6 || notSent == 7) << notSent;
    EXPECT_EQ(doc["stopped_at_line"], 11 - notSent);
    EXPECT_EQ(doc["stop_reason"], "no_port");
    const std::string error = doc["error"].get<std::string>();
    EXPECT_NE(error.find("3/10"), std::string::npos) << error;
    EXPECT_NE(error.find("解锁器未连接，写入已停止"), std::string::npos) << error;
}

// The group is read back after the lines: an answer lost on the way is no
// failure when the group holds what was sent; records the unlocker did not
// keep are, even when it said OK.
TEST_F(CliWriteTest, TheGroupReadBackDecidesTheOutcome) {
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        std::vector<std::string> writeOptions;
        int exitCode;
        nlohmann::json readBack;
    };
    // A lost answer still exits 0, because the read-back finds every record. Refused writes exit 4
    // and name all three missing barcodes. With --no-verify, read_back is JSON null. In every case
    // the group's two earlier records must not show up as extra, because the write flushes the
    // group.
    const Case cases[] = {
        {"an answer lost",
         {"--lose-write-answer-every", "2"},
         {},
         0,
         {{"read", true},
          {"missing", 0},
          {"extra", 0},
          {"changed", 0},
          {"missing_barcodes", nlohmann::json::array()},
          {"extra_barcodes", nlohmann::json::array()},
          {"changed_barcodes", nlohmann::json::array()},
          {"unreadable_lines", 0}}},
        // Every barcode that is missing is named.
        {"refused, not kept",
         {"--refuse-writes"},
         {},
         4,
         {{"read", true},
          {"missing", 3},
          {"extra", 0},
          {"changed", 0},
          {"missing_barcodes", {"0000000000000000", "0000000000000001", "0000000000000002"}},
          {"extra_barcodes", nlohmann::json::array()},
          {"changed_barcodes", nlohmann::json::array()},
          {"unreadable_lines", 0}}},
        {"not read back", {}, {"--no-verify"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sim = {"--groups", "1", "--records", "2"};
        sim.insert(sim.end(), c.simOptions.begin(), c.simOptions.end());
        // Each case starts its own simulator and stops it at the end of the loop, so the refuse or
        // lose options never carry into the next case.
        ASSERT_TRUE(StartSim(sim));
        std::vector<std::string> args = {"write", "1", File(ImportLines(3)), "--json"};
        args.insert(args.end(), c.writeOptions.begin(), c.writeOptions.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_EQ(run.Json()["read_back"], c.readBack);
        StopSim();
    }
}

TEST_F(CliWriteTest, AnInterruptStopsAfterTheCurrentRecord) {
    // Paced replies make the write last a few seconds.
    ASSERT_TRUE(StartSim({"--groups", "1", "--records", "1", "--baud", "2400"}));
    // The group starts with one record, so after the flush the unlocker holds exactly the records
    // that were accepted.
    auto child = StartCli({"write", "1", File(ImportLines(200)), "--json"});
    // The child is interrupted only once stderr shows 20 of 200 written, which makes accepted at
    // least 20.
    ASSERT_TRUE(child->WaitForOutput("写入：20/200", std::chrono::seconds(20))) << child->Err();
    kill(child->Pid(), SIGINT);
    ASSERT_EQ(child->Wait(), 4) << child->Out() << child->Err();
    // The JSON is parsed from stdout even after the interrupt, so the report must be complete when
    // the child exits.
    const nlohmann::json doc = nlohmann::json::parse(child->Out());
    EXPECT_EQ(doc["stop_reason"], "interrupted");
    const std::size_t accepted = doc["accepted"].get<std::size_t>();
    EXPECT_GE(accepted, 20u);
    EXPECT_LT(accepted, 200u);
    // With no blank lines, record n is line n. Every record is therefore either accepted or not
    // sent, and the stop falls on line accepted + 1, the first record not sent.
    EXPECT_EQ(doc["not_sent"].get<std::size_t>(), 200u - accepted);
    EXPECT_EQ(doc["stopped_at_line"].get<std::size_t>(), accepted + 1);
    EXPECT_EQ(RecordsOnUnlocker(1), accepted);
}
