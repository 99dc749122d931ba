// vaultix.dll under wine against the simulated unlocker. Each test links one
// or more simulators as comN in the build's wine prefix, runs the Windows
// driver (which loads the DLL by name and looks every function up by its
// export name) and checks the results on both sides of the line.
#include "linklib/export_table.h"
#include "tests/win32/wine_runner.h"
#include "tests/win32/wire_text.h"
#include "tools/unlocker-sim/record_lines.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using unlocker_sim::Faults;
using unlocker_sim::Group;
using unlocker_sim::Options;
using unlocker_sim::Simulator;
using wine_runner::Call;
using wine_runner::ProgramRun;

// The buffer sizes the program itself passes.
const std::string kGroupBuffer = "131072";
const std::string kLockBuffer = "262144";

std::string Esc(const std::string& bytes) {
    return wire_text::Escape(bytes);
}

using unlocker_sim::GroupLines;
using unlocker_sim::LockLines;
using unlocker_sim::OlderLockLines;

// A write line "group,barcode,0,state,authcode" of the program's format.
std::string WriteLine(int group, int n) {
    char barcode[17];
    std::snprintf(barcode, sizeof barcode, "WB%014d", n);
    return unlocker_sim::WriteLine(group, barcode, "1", "0123456789ABCDEF0123456789ABCDEF");
}

class WineDll : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = wine_runner::BuildSettings();
        if (const std::string why = wine_runner::WhyWineCannotRun(m_settings); !why.empty())
            GTEST_SKIP() << why;
        wine_runner::RemoveComLinks(m_settings);
    }

    void TearDown() override {
        for (auto& sim : m_sims)
            sim->Stop();
        m_sims.clear();
        wine_runner::RemoveComLinks(m_settings);
    }

    static Options DefaultOptions() {
        Options options;
        options.groups = unlocker_sim::SampleGroups(2, 3);
        return options;
    }

    // Starts a simulated unlocker that the Windows side sees as COM`port`.
    Simulator& AddUnlocker(int port, Options options = DefaultOptions()) {
        options.linkPath = wine_runner::ComLinkPath(m_settings, port);
        m_sims.push_back(std::make_unique<Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(m_sims.back()->Start(&error)) << error;
        return *m_sims.back();
    }

    // Runs the driver with `ops`; expects it to load and unload the library
    // and to report every call.
    std::vector<Call> Driver(const std::vector<std::string>& ops, int timeoutSeconds = 60) {
        const ProgramRun run =
            wine_runner::RunProgram(m_settings, "vaultix-driver.exe", ops, timeoutSeconds);
        std::string output;
        for (const std::string& line : run.lines)
            output += line + "\n";
        EXPECT_FALSE(run.timedOut) << output;
        EXPECT_EQ(run.exitStatus, 0) << output << "(wine messages: " << m_settings.logPath << ")";
        EXPECT_TRUE(!run.lines.empty() && run.lines.front() == "loaded") << output;
        EXPECT_TRUE(!run.lines.empty() && run.lines.back() == "unloaded") << output;
        for (const Call& call : run.calls)
            EXPECT_TRUE(call.found) << "export missing for " << call.op;
        return run.calls;
    }

    std::vector<std::string> DriverLines(const std::vector<std::string>& ops) {
        const ProgramRun run = wine_runner::RunProgram(m_settings, "vaultix-driver.exe", ops, 60);
        EXPECT_EQ(run.exitStatus, 0);
        return run.lines;
    }

    wine_runner::Settings m_settings;
    std::vector<std::unique_ptr<Simulator>> m_sims;
};

// ---------------------------------------------------------------------------
// Loading and calling convention

TEST_F(WineDll, EveryExportIsFoundByItsNameAndNoOtherSpellingIs) {
    std::vector<std::string> expected;
    for (const auto& entry : vaultix::kExports)
        expected.push_back(std::string(entry.windowsName));
    const std::vector<std::string> lines = DriverLines({"exports"});
    std::vector<std::string> found;
    int extras = 0;
    for (const std::string& line : lines) {
        if (line.rfind("export ", 0) == 0) {
            EXPECT_EQ(line.substr(line.size() - 6), " found") << line;
            found.push_back(line.substr(7, line.rfind(' ') - 7));
        } else if (line.rfind("extra ", 0) == 0) {
            ++extras;
            EXPECT_EQ(line.substr(line.size() - 8), " missing") << line;
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_GT(extras, 10);
}

TEST_F(WineDll, EveryExportPopsItsOwnArguments) {
    int checked = 0;
    for (const std::string& line : DriverLines({"pops"})) {
        if (line.rfind("pops none: ", 0) == 0)
            GTEST_SKIP() << line.substr(11);
        if (line.rfind("pops ", 0) != 0)
            continue;
        ++checked;
        EXPECT_EQ(line.substr(line.rfind(' ')), " 0") << "stack bytes left behind: " << line;
    }
    EXPECT_EQ(checked, 20);
}

// ---------------------------------------------------------------------------
// Port search

TEST_F(WineDll, ConnectFindsTheFirstUnlockerOnItsComNumberAndSetsItsClock) {
    Options first = DefaultOptions();
    first.battery = "85";
    Simulator& com3 = AddUnlocker(3, first);
    Options second = DefaultOptions();
    second.battery = "42";
    Simulator& com7 = AddUnlocker(7, second);

    const std::time_t before = std::time(nullptr);
    const auto calls = Driver({"connect"});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rc, 0);
    EXPECT_EQ(calls[0].Field("port"), "COM3");
    EXPECT_EQ(calls[0].Field("battery"), "85");
    EXPECT_EQ(calls[0].Field("port_guard"), "ok");
    EXPECT_EQ(calls[0].Field("battery_guard"), "ok");

    const auto commands = com3.ReceivedCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], "AT+IBATTERY");
    EXPECT_EQ(commands[1].rfind("AT+ISYNCTIME=", 0), 0u) << commands[1];
    EXPECT_GE(com3.LastSyncTime(), before - 2);
    EXPECT_LE(com3.LastSyncTime(), after + 2);
    EXPECT_EQ(com3.ReceivedBytes(), "AT+IBATTERY\r\n" + commands[1] + "\r\n");
    // The search ended at the first unlocker.
    EXPECT_TRUE(com7.ReceivedCommands().empty());
}

TEST_F(WineDll, ConnectWithoutClockOnATwoDigitPortCutsTheBatteryToFourCharacters) {
    Options options = DefaultOptions();
    options.battery = "12345";
    Simulator& com12 = AddUnlocker(12, options);

    const auto calls = Driver({"connect_ext:0", "connect_ext:1"});
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& call : calls) {
        EXPECT_EQ(call.rc, 0);
        EXPECT_EQ(call.Field("port"), "COM12");
        EXPECT_EQ(call.Field("battery"), "1234");
        EXPECT_EQ(call.Field("battery_guard"), "ok");
    }
    // A second connect searched again; only the one with the flag set the clock.
    const auto commands = com12.ReceivedCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], "AT+IBATTERY");
    EXPECT_EQ(commands[1], "AT+IBATTERY");
    EXPECT_EQ(commands[2].rfind("AT+ISYNCTIME=", 0), 0u);
}

TEST_F(WineDll, NoUnlockerGivesMinusTwoAndEmptyFields) {
    // Only ports with a dosdevices link exist: the other 64 fail to open at
    // once, so the search waits on none of them.
    const auto calls = Driver({"connect", "read_group:" + kGroupBuffer, "version", "flush",
                               "write:" + Esc("1,A,0,1,B\n")});
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].rc, -2);
    EXPECT_EQ(calls[0].Field("port"), "");
    EXPECT_EQ(calls[0].Field("battery"), "");
    EXPECT_LT(calls[0].ms, 2900) << "a port was waited on";
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].rc, -2) << calls[i].op;
    EXPECT_EQ(calls[2].Field("text"), "(untouched)");
}

TEST_F(WineDll, ABlankLineBeforeTheBatteryReplyFailsTheProbe) {
    Options options = DefaultOptions();
    options.faults.blankLine = true;
    Simulator& com2 = AddUnlocker(2, options);

    const auto calls = Driver({"connect", "read_group:" + kGroupBuffer});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rc, -2);
    EXPECT_EQ(calls[0].Field("port"), "");
    EXPECT_EQ(calls[0].Field("battery"), "");
    EXPECT_EQ(calls[1].rc, -2) << "the rejected port was left open";
    EXPECT_EQ(com2.ReceivedCommands(), std::vector<std::string>{"AT+IBATTERY"});
}

TEST_F(WineDll, ASilentPortCostsItsThreeSecondLimitThenTheSearchGoesOn) {
    Options silent = DefaultOptions();
    silent.faults.silent = true;
    Simulator& com1 = AddUnlocker(1, silent);
    AddUnlocker(4);

    const auto calls = Driver({"connect_ext:0"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rc, 0);
    EXPECT_EQ(calls[0].Field("port"), "COM4");
    // The 3000 ms limit is measured from the start of the wait and passes
    // only when exceeded; one more 20 ms read may follow. (The tick counter
    // moves in steps of up to about 16 ms, hence the lower bound's margin.)
    EXPECT_GE(calls[0].ms, 2950);
    EXPECT_LT(calls[0].ms, 6000);
    EXPECT_EQ(com1.ReceivedCommands(), std::vector<std::string>{"AT+IBATTERY"});
}

// ---------------------------------------------------------------------------
// Queries and reads

TEST_F(WineDll, QueriesAndReadsHandBackTheRepliesUnchanged) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(3, 4);
    options.version = "V1.2";
    Simulator& sim = AddUnlocker(5, options);
    const std::vector<Group> groups = sim.Groups();

    const auto calls =
        Driver({"connect_ext:0", "version", "read_group:" + kGroupBuffer,
                "read_by_group_ext:2:" + kLockBuffer, "read_by_group:1:" + kLockBuffer,
                "read:" + kLockBuffer, "read_ext:" + kLockBuffer});
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1].rc, 0);
    EXPECT_EQ(calls[1].Field("text"), "V1.2");
    EXPECT_EQ(calls[1].Field("text_guard"), "ok");

    const std::string expected[] = {GroupLines(groups), LockLines(groups, 2),
                                    OlderLockLines(groups, 1), OlderLockLines(groups),
                                    LockLines(groups)};
    for (int i = 0; i < 5; ++i) {
        const Call& call = calls[static_cast<std::size_t>(i + 2)];
        EXPECT_EQ(call.rc, static_cast<int>(expected[i].size())) << call.op;
        EXPECT_EQ(call.Field("text"), expected[i]) << call.op;
        EXPECT_EQ(call.Field("text_guard"), "ok") << call.op;
    }
    EXPECT_EQ(
        sim.ReceivedCommands(),
        (std::vector<std::string>{"AT+IBATTERY", "AT+IVERSION", "AT+IREADGROUP", "AT+IREADLOCK2=2",
                                  "AT+IREADLOCK=1", "AT+IREADLOCK=ALL", "AT+IREADLOCK2=ALL"}));
}

TEST_F(WineDll, ALargeRecordReplyArrivesWholeThroughTheSmallReads) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(2, 1500);
    Simulator& sim = AddUnlocker(9, options);
    const std::string expected = LockLines(sim.Groups(), 2);
    ASSERT_GT(expected.size(), 100000u);

    const auto calls = Driver({"connect_ext:0", "read_by_group_ext:2:" + kLockBuffer});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rc, static_cast<int>(expected.size()));
    EXPECT_TRUE(calls[1].Field("text") == expected) << "the reply text differs";
    EXPECT_EQ(calls[1].Field("text_guard"), "ok");
}

TEST_F(WineDll, AReplyLongerThanTheBufferFailsAndStaysInsideIt) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(1, 60);
    AddUnlocker(2, options);

    const auto calls = Driver({"connect_ext:0", "read_by_group_ext:1:1024"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rc, -1);
    EXPECT_EQ(calls[1].Field("text").size(), 1023u);
    EXPECT_EQ(calls[1].Field("text_guard"), "ok");
}

// The unlocker sends the rest of a reply that outgrew the buffer whatever
// the PC purges: the DLL reads it off, so the next command gets exactly its
// own answer.
TEST_F(WineDll, AReplyGivenUpIsReadOffBeforeTheNextCommand) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(2, 4000);
    Simulator& sim = AddUnlocker(2, options);
    ASSERT_GT(LockLines(sim.Groups(), 1).size(), 300000u);

    const auto calls = Driver(
        {"connect_ext:0", "read_by_group_ext:1:" + kLockBuffer, "read_group:" + kGroupBuffer});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].rc, -1);
    EXPECT_EQ(calls[1].Field("text_guard"), "ok");
    EXPECT_EQ(calls[2].Field("text"), GroupLines(sim.Groups()));
    EXPECT_GE(sim.Purges(), 2);
}

TEST_F(WineDll, AGroupLabelEndingInOkDoesNotCutTheGroupList) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(3, 1);
    options.groups[0].label = "BOOK";
    options.groups[1].label = "LOOK OK";
    Simulator& sim = AddUnlocker(3, options);

    const auto calls = Driver({"connect_ext:0", "read_group:" + kGroupBuffer});
    ASSERT_EQ(calls.size(), 2u);
    const std::string expected = GroupLines(sim.Groups());
    EXPECT_EQ(calls[1].rc, static_cast<int>(expected.size()));
    EXPECT_EQ(calls[1].Field("text"), expected);
}

TEST_F(WineDll, ANulByteInAReplyDoesNotHideTheTerminator) {
    Simulator& sim = AddUnlocker(3);
    sim.SetReplyOverride("AT+IREADGROUP", std::string("1,A\0B,T\r\nOK\r\n", 13));

    const auto calls = Driver({"connect_ext:0", "read_group:256"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rc, 9);
    EXPECT_EQ(calls[1].Field("raw"), std::string("1,A\0B,T\r\n", 9));
    EXPECT_EQ(calls[1].Field("text"), "1,A");
}

// ---------------------------------------------------------------------------
// Writes and group commands

TEST_F(WineDll, WriteSendsEachLineAndCountsTheAcceptedOnes) {
    Options options = DefaultOptions();
    options.groups.clear();
    Simulator& sim = AddUnlocker(6, options);

    // Lines ended by CR, by CR LF, and the last one unended.
    const std::string text = WriteLine(1, 1) + "\r" + WriteLine(1, 2) + "\r\n" + WriteLine(2, 3);
    const auto calls =
        Driver({"connect_ext:0", "write:" + Esc(text), "write_one:" + Esc(WriteLine(3, 4))});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].rc, 3);
    EXPECT_EQ(calls[2].rc, 0);
    EXPECT_EQ(sim.ReceivedBytes(), "AT+IBATTERY\r\nAT+IWRITELOCK=" + WriteLine(1, 1) +
                                       "\r\nAT+IWRITELOCK=" + WriteLine(1, 2) +
                                       "\r\nAT+IWRITELOCK=" + WriteLine(2, 3) +
                                       "\r\nAT+IWRITELOCK=" + WriteLine(3, 4) + "\r\n");
    const auto groups = sim.Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].records.size(), 2u);
    EXPECT_EQ(groups[1].records.size(), 1u);
    EXPECT_EQ(groups[2].records.size(), 1u);

    // Replies with text before OK are not counted. Lines ended by LF alone.
    Faults faults;
    faults.refuseWrites = true;
    sim.SetFaults(faults);
    const auto refused =
        Driver({"connect_ext:0", "write:" + Esc(WriteLine(1, 5) + "\n" + WriteLine(1, 6) + "\n")});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].rc, 0);
}

TEST_F(WineDll, WriteRefusesALineTooLongForTheCommandAfterSendingTheLinesBeforeIt) {
    Options options = DefaultOptions();
    options.groups.clear();
    Simulator& sim = AddUnlocker(2, options);

    // 1007 bytes is the longest line that fits the 1024-byte command buffer
    // with "AT+IWRITELOCK=", CR LF and NUL; it goes out whole. 1008 is refused.
    const std::string head = "1,LONGLINE0000001,0,1,";
    const std::string longest = head + std::string(1007 - head.size(), 'A');
    const std::string tooLong = head + std::string(1008 - head.size(), 'B');
    const std::string text =
        WriteLine(1, 1) + "\n" + longest + "\n" + tooLong + "\n" + WriteLine(1, 2) + "\n";

    const auto calls = Driver({"connect_ext:0", "write:" + Esc(text)});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rc, -1);
    EXPECT_EQ(sim.ReceivedBytes(), "AT+IBATTERY\r\nAT+IWRITELOCK=" + WriteLine(1, 1) +
                                       "\r\nAT+IWRITELOCK=" + longest + "\r\n");
}

TEST_F(WineDll, WriteOfNothingSendsNothing) {
    Simulator& sim = AddUnlocker(1);
    const auto calls =
        Driver({"connect_ext:0", "write:" + Esc("\r\n\n\r"), "write:", "write_null"});
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].rc, 0) << i;
    EXPECT_EQ(sim.ReceivedCommands(), std::vector<std::string>{"AT+IBATTERY"});
}

TEST_F(WineDll, FlushAndDeleteGroups) {
    Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(3, 2);
    Simulator& sim = AddUnlocker(3, options);

    const auto calls = Driver({"connect_ext:0", "flush_by_group:1", "delete_group:2"});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].rc, 0);
    EXPECT_EQ(calls[2].rc, 0);
    auto groups = sim.Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].number, 1);
    EXPECT_TRUE(groups[0].records.empty());
    EXPECT_EQ(groups[1].number, 3);
    EXPECT_EQ(groups[1].records.size(), 2u);

    const auto flushAll = Driver({"connect_ext:0", "flush"});
    ASSERT_EQ(flushAll.size(), 2u);
    EXPECT_EQ(flushAll[1].rc, 0);
    EXPECT_TRUE(sim.Groups().empty());
    EXPECT_EQ(sim.ReceivedCommands(),
              (std::vector<std::string>{"AT+IBATTERY", "AT+IFLUSHGROUP=1", "AT+IDELETEGROUP=2",
                                        "AT+IBATTERY", "AT+IFLUSHLOCK"}));
}

// ---------------------------------------------------------------------------
// Configuration functions and the life cycle

TEST_F(WineDll, ConfigurationFunctionsAreRefusedAndSendNothing) {
    Simulator& sim = AddUnlocker(2);
    const auto calls = Driver({"read_config:0", "save_config:0", "update:0", "connect_ext:0",
                               "read_config:7", "save_config:7", "update:7"});
    ASSERT_EQ(calls.size(), 7u);
    for (int i : {0, 1, 2})
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].rc, -2)
            << calls[static_cast<std::size_t>(i)].op;
    EXPECT_EQ(calls[3].rc, 0);
    for (int i : {4, 5, 6})
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].rc, -3)
            << calls[static_cast<std::size_t>(i)].op;
    EXPECT_EQ(sim.ReceivedCommands(), std::vector<std::string>{"AT+IBATTERY"});
}

TEST_F(WineDll, CleanupAndDisconnectTwiceAndReloading) {
    AddUnlocker(3);
    const auto calls =
        Driver({"init", "connect_ext:0", "cleanup", "cleanup", "read_group:" + kGroupBuffer,
                "connect_ext:0", "disconnect", "disconnect", "flush", "connect_ext:0", "reload",
                "flush", "connect_ext:0", "flush"});
    const std::vector<int> expected = {0, 0, 0, 0, -2, 0, 0, 0, -2, 0, -2, 0, 0};
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].rc, expected[i]) << i << " " << calls[i].op;
}

// ---------------------------------------------------------------------------
// Transport faults

TEST_F(WineDll, AnUnlockerThatHangsUpClosesThePort) {
    Options options = DefaultOptions();
    options.faults.hangUpAfter = 1; // after the battery reply
    AddUnlocker(3, options);

    const auto calls = Driver({"connect_ext:0", "sleep:500", "flush", "version", "read_config:0"});
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].rc, 0);
    // The line is gone: the command cannot be written, no reply is waited
    // for, and the port is closed: no port open from then on.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(calls[i].rc, -2) << calls[i].op;
        EXPECT_LT(calls[i].ms, 1000) << calls[i].op;
    }
    EXPECT_EQ(calls[3].rc, -2);
}

TEST_F(WineDll, APulledCableEndsAWriteAsNoPort) {
    Options options = DefaultOptions();
    options.groups.clear();
    options.faults.hangUpAfter = 1 + 2; // the battery probe, then two write lines
    AddUnlocker(4, options);

    std::string text;
    for (int i = 1; i <= 6; ++i)
        text += WriteLine(1, i) + "\n";
    const auto calls = Driver({"connect_ext:0", "write:" + Esc(text)});
    ASSERT_EQ(calls.size(), 2u);
    // Two lines went out and were accepted; the rest could not: the write
    // says the port is gone rather than give a count that passes for done.
    EXPECT_EQ(calls[1].rc, -2);
    // Under wine ReadFile does not report the hang-up (Windows' USB serial
    // drivers fail it), so the line written just before the pull may still
    // wait out its 3 s; the write then stops at once instead of waiting out
    // a write deadline and a reply limit for each line after it.
    EXPECT_LT(calls[1].ms, 3000 + 1500);
}

} // namespace
