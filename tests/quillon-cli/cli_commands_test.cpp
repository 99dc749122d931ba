// quillon-cli's subcommands against the simulated unlocker: output, exit
// status, JSON fields, the destructive commands and the log lines.
#include "tests/quillon-cli/cli_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using clitest::CliFixture;
using clitest::CliRun;

namespace {

// Each test gets its own CliFixture, and with it a fresh temporary directory, simulator and log
// file; none of the tests share device state.
class CliCommandsTest : public ::testing::Test, public CliFixture {};

// Puts the exit status, stdout and stderr into one message, so a failed expectation shows
// everything the run printed.
std::string Show(const CliRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "--- stderr\n" +
           run.err;
}

} // namespace

// Every case runs a new quillon-cli process against the one default simulator (3 groups of 3
// records), so no case may change what the device holds.
TEST_F(CliCommandsTest, SubcommandsGiveTheirOutputAndExitStatus) {
    ASSERT_TRUE(StartSim());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // An empty string is found at position 0 of any output, so an empty expectation always
        // passes and checks nothing.
        std::string inOut; // expected on stdout (empty: not looked at)
        std::string inErr; // expected on stderr
    };
    // Exit status 2 marks a usage error and 3 marks an unusable input file; "records 42" succeeds
    // with 0 records because reading a missing group is not an error, and the COM3 line carries
    // the link path under Dir() where StartSim placed it.
    const Case cases[] = {
        {{"ports", "--existing"}, 0, "COM3   " + Dir() / "COM3", ""},
        {{"ports"}, 0, "COM63", ""},
        {{"connect"}, 0, "已连接，通信串口：COM3\n电池电量：85%\n软件版本号：V2.1\n", ""},
        {{"sync-time"}, 0, "已同步解锁器时钟：", ""},
        {{"groups"}, 0, "2: 2号仓库, 创建时间：2024-05-07", ""},
        {{"records", "2"}, 0, "第 2 组，3 条记录", ""},
        {{"records", "42"}, 0, "第 42 组，0 条记录", ""},
        {{"--help"}, 0, "用法: quillon-cli", ""},
        {{"write", "--help"}, 0, "用法: quillon-cli write", ""},
        {{"delete-all", "--help"}, 0, "--yes", ""},
        // Usage errors: nothing is sent, status 2.
        {{}, 2, "", "参数有误"},
        {{"frobnicate"}, 2, "", "参数有误"},
        {{"records"}, 2, "", "参数有误"},
        {{"records", "abc"}, 2, "", "组号须为 0 到 2147483647 的十进制整数：abc"},
        {{"records", "-1"}, 2, "", "参数有误"},
        {{"records", "0x10"}, 2, "", "组号须为"},
        {{"records", "2147483648"}, 2, "", "组号须为"},
        {{"records", "1", "2"}, 2, "", "参数有误"},
        {{"delete-group", "1e3", "--yes"}, 2, "", "组号须为"},
        {{"write", "1"}, 2, "", "参数有误"},
        {{"connect", "--bogus"}, 2, "", "参数有误"},
        {{"delete-group", "1"}, 2, "", "确定要删除请加上 --yes"},
        {{"delete-all"}, 2, "", "确定要删除请加上 --yes"},
        // Invalid input.
        {{"check", Dir() / "missing.txt"}, 3, "", "文件不存在"},
        {{"check", Dir().Path()}, 3, "", "不是普通文件"},
        {{"write", "1", Dir() / "missing.txt"}, 3, "", "文件不存在"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        // Prints the arguments together with the run, because the same expectation lines serve
        // every row of the table.
        const std::string what = ::testing::PrintToString(c.args) + "\n" + Show(run);
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << what;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << what;
    }
    // Confirms that "records 42" only read: a group numbered 42 must not have appeared in the
    // listing.
    EXPECT_EQ(Cli({"groups"}).out.find("42:"), std::string::npos); // reading made no group
    // Neither reads, usage errors nor refused inputs may write to the log file under --log-dir.
    EXPECT_TRUE(LogMessages().empty()) << LogUtf8(); // none of these is logged by the program
}

// No simulator is started, so no port answers; even a confirmed delete-all fails at connecting
// with status 1 and the USB message.
TEST_F(CliCommandsTest, WithoutAnUnlockerTheDeviceCommandsFailWithStatus1) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"connect"}, {"groups"}, {"records", "1"}, {"sync-time"}, {"delete-all", "--yes"}}) {
        // Each of these runs has to give up without waiting for any device.
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_NE(run.err.find("连接解锁器失败，请检查USB线是否接好！"), std::string::npos);
    }
}

TEST_F(CliCommandsTest, JsonDocumentsCarryTheDocumentedFields) {
    ASSERT_TRUE(StartSim());
    nlohmann::json doc = Cli({"connect", "--json"}).Json();
    EXPECT_EQ(doc["command"], "connect");
    EXPECT_EQ(doc["ok"], true);
    EXPECT_EQ(doc["exit_code"], 0);
    EXPECT_EQ(doc["port"], "COM3");
    // The battery level appears twice, as the text "85" and as the integer 85.
    EXPECT_EQ(doc["battery"], "85");
    EXPECT_EQ(doc["battery_percent"], 85);
    EXPECT_EQ(doc["version"], "V2.1");

    doc = Cli({"--json", "groups"}).Json();
    // The default simulator holds three groups, so index 1 is group number 2.
    ASSERT_EQ(doc["groups"].size(), 3u);
    EXPECT_EQ(doc["groups"][1]["number"], 2);
    EXPECT_EQ(doc["groups"][1]["label"], "2号仓库");
    // 19 characters fit a "YYYY-MM-DD HH:MM:SS" timestamp, for example "2024-05-07 00:00:00".
    EXPECT_EQ(doc["groups"][1]["created"].get<std::string>().size(), 19u);

    doc = Cli({"records", "1", "--json"}).Json();
    EXPECT_EQ(doc["group"], 1);
    EXPECT_EQ(doc["invalid"], 0);
    ASSERT_EQ(doc["records"].size(), 3u);
    for (const char* field :
         {"row", "group", "barcode", "model", "lock_state", "lock_state_code", "auth_code",
          "collection_time", "collection_method", "valid", "problems"})
        EXPECT_TRUE(doc["records"][0].contains(field)) << field;
    EXPECT_EQ(doc["records"][0]["row"], 1);
    // Inside a record the group is the string "1", while the top-level "group" field is the
    // integer 1.
    EXPECT_EQ(doc["records"][0]["group"], "1");
    EXPECT_EQ(doc["records"][0]["barcode"].get<std::string>().size(), 16u);
    EXPECT_EQ(doc["records"][0]["model"], "-");

    doc = Cli({"ports", "--json"}).Json();
    EXPECT_EQ(doc["port_dir"], Dir().Path());
    // The listing has 64 entries, COM0 to COM63, so index 3 is COM3; only COM3 exists, because it
    // is the only link made in Dir(), which makes index 4 absent.
    ASSERT_EQ(doc["ports"].size(), 64u);
    EXPECT_EQ(doc["ports"][3]["name"], "COM3");
    EXPECT_EQ(doc["ports"][3]["exists"], true);
    EXPECT_EQ(doc["ports"][4]["exists"], false);

    // Failures are documents too, with the error text.
    CliRun run = Cli({"records", "x", "--json"});
    // A usage error with --json still puts a parsable document on stdout.
    EXPECT_EQ(run.exitCode, 2);
    doc = run.Json();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["exit_code"], 2);
    EXPECT_TRUE(doc["error"].is_string());
    // With the simulator stopped, the connection failure becomes a JSON document with exit_code 1
    // rather than plain stderr text.
    StopSim();
    doc = Cli({"groups", "--json"}).Json();
    EXPECT_EQ(doc["exit_code"], 1);
    EXPECT_EQ(doc["error"], "连接解锁器失败，请检查USB线是否接好！");
}

// The simulator hangs up after answering one command: if the refused delete
// had sent anything (even the port search), the connect after it would fail.
TEST_F(CliCommandsTest, DeletesWithoutYesSendNothing) {
    // "--hang-up-after 1" lets the simulator answer exactly one command and then hang up.
    ASSERT_TRUE(StartSim({"--groups", "3", "--records", "3", "--hang-up-after", "1"}));
    EXPECT_EQ(Cli({"delete-group", "2"}).exitCode, 2);
    EXPECT_EQ(Cli({"delete-all", "--json"}).exitCode, 2);
    // The simulator is still running, so nothing has used up its single answer.
    EXPECT_TRUE(SimRunning());
    EXPECT_EQ(Cli({"connect"}).exitCode, 0);
}

TEST_F(CliCommandsTest, DeletesGroupsWithYes) {
    ASSERT_TRUE(StartSim());
    CliRun run = Cli({"delete-group", "2", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_NE(run.out.find("分组已删除！"), std::string::npos);
    nlohmann::json doc = Cli({"groups", "--json"}).Json();
    ASSERT_EQ(doc["groups"].size(), 2u);
    // Groups 1 and 3 remain after group 2 is deleted, so index 1 now holds number 3.
    EXPECT_EQ(doc["groups"][1]["number"], 3);

    // Given before the subcommand, --yes is not taken as confirmation, and the run fails as a
    // usage error with status 2.
    run = Cli({"--yes", "delete-all"});
    EXPECT_EQ(run.exitCode, 2) << "--yes belongs to the subcommand";
    run = Cli({"delete-all", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_NE(run.out.find("分组已全部删除！"), std::string::npos);
    EXPECT_NE(Cli({"groups"}).out.find("解锁器中没有分组"), std::string::npos);
}

TEST_F(CliCommandsTest, ExportsAGroupInTheProgramsFileFormatAndLogsIt) {
    ASSERT_TRUE(StartSim());
    const std::string file = Dir() / "export.txt";
    // Old content is written first, so the check after the export proves the file was replaced,
    // not appended to.
    test_files::WriteFile(file, "old contents\r\n");
    const CliRun run = Cli({"records", "1", "--export", file});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    const nlohmann::json doc = Cli({"records", "1", "--json"}).Json();
    // Builds the expected file from a JSON read of the same group, one
    // "1,barcode,0,lock_state_code,auth_code" line per record, each ending in CR LF.
    std::string expected;
    for (const nlohmann::json& r : doc["records"])
        expected += "1," + r["barcode"].get<std::string>() + ",0," +
                    r["lock_state_code"].get<std::string>() + "," +
                    r["auth_code"].get<std::string>() + "\r\n";
    EXPECT_EQ(test_files::ReadFile(file), expected);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"导出电子锁信息到文件[" + file + "]"});
    // A leftover "export.txt.*" entry would be the safe writer's temporary file, which should be
    // gone after a successful rename.
    for (const auto& entry : std::filesystem::directory_iterator(Dir().Path()))
        EXPECT_EQ(entry.path().filename().string().find("export.txt."), std::string::npos)
            << "temporary file left: " << entry.path();

    // A directory that cannot take the file: refused, nothing logged.
    const CliRun refused = Cli({"records", "1", "--export", Dir() / "no/such/dir.txt"});
    EXPECT_EQ(refused.exitCode, 3) << Show(refused);
    EXPECT_NE(refused.err.find("打开文件失败，无法导出电子锁信息！"), std::string::npos);
    // The log still holds only the first export's line.
    EXPECT_EQ(LogMessages().size(), 1u);
}

// The program refuses to export while any record is invalid; so does --export.
TEST_F(CliCommandsTest, AGroupWithAnInvalidRecordIsListedButNotExported) {
    // The state file holds one group (G) and two records (L); the second record's barcode "SHORT"
    // is 5 bytes, not the 16 required.
    const std::string state = Dir() / "state.txt";
    test_files::WriteFile(state, "G,1,A,2024-05-06 09:22:17\n"
                                 "L,1,WJCGTAAL17CPN9B1,M,1,,2024-05-06 09:24:00,1\n"
                                 "L,1,SHORT,M,0,,2024-05-06 09:25:00,2\n");
    ASSERT_TRUE(StartSim({"--state", state}));
    const std::string file = Dir() / "export.txt";
    const CliRun run = Cli({"records", "1", "--export", file, "--json"});
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    const nlohmann::json doc = run.Json();
    EXPECT_EQ(doc["invalid"], 1);
    EXPECT_EQ(doc["records"][1]["valid"], false);
    EXPECT_EQ(doc["records"][1]["problems"], "条码须为16字节，现为5字节");
    // One bad record stops the whole export: nothing is written, the file is never created,
    // nothing is logged, and the run ends with status 3.
    EXPECT_EQ(doc["export"]["written"], 0);
    EXPECT_EQ(doc["error"], "有 1 个电子锁的信息有误！未导出任何记录");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(LogMessages().empty());
    // The plain listing still shows the bad record, with its problem after the "！" mark.
    EXPECT_NE(Cli({"records", "1"})
                  .out.find("SHORT  已解锁  -  2024-05-06 09:25:00  无线读取  ！条码须为16字节"),
              std::string::npos);
}

// wait: ends once an unlocker plugged in later answers, or with status 1
// when none did in time.
TEST_F(CliCommandsTest, WaitEndsWhenAnUnlockerAppearsOrAtItsTimeout) {
    // With no simulator, a 1-second wait ends with status 1, and the reported waiting time is at
    // least that second.
    const CliRun none = Cli({"wait", "--timeout", "1", "--json"});
    EXPECT_EQ(none.exitCode, 1) << Show(none);
    EXPECT_EQ(none.Json()["error"], "等待解锁器超时：没有解锁器应答");
    EXPECT_GE(none.Json()["waited_seconds"].get<double>(), 1.0);

    auto child = StartCli({"wait", "--timeout", "30", "--json"});
    // After 1.5 s the child must still be waiting, since no port exists yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(child->Running()) << "nothing to wait for yet";
    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(StartSim());
    ASSERT_EQ(child->Wait(), 0) << child->Out() << child->Err();
    // Woken by the port appearing, not by the next periodic try (5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - plugged, std::chrono::seconds(3));
    const nlohmann::json doc = nlohmann::json::parse(child->Out());
    EXPECT_EQ(doc["command"], "wait");
    EXPECT_EQ(doc["port"], "COM3");
    EXPECT_EQ(doc["battery"], "85");

    // A negative timeout is a usage error, status 2.
    const CliRun bad = Cli({"wait", "--timeout", "-1"});
    EXPECT_EQ(bad.exitCode, 2) << Show(bad);
}
