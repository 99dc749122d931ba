// Device tests of the simulated unlocker: a plain termios client talks to it
// over the pseudo terminal through the link it makes.
#include "tests/common/files.h"
#include "tests/unlocker-sim/sim_client.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// The process environment, passed to posix_spawn so the simulator runs with the test's own
// environment.
extern char** environ;

using namespace unlocker_sim;
using simtest::Client;
using simtest::Clock;
using simtest::TempDir;

namespace {

const std::string kLabel1 = "1\xBA\xC5\xB2\xD6\xBF\xE2"; // 1号仓库 in code page 936

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Counts CR LF pairs, so the closing OK line is counted too. Three group lines plus OK give 4.
int CountLines(const std::string& s) {
    int n = 0;
    for (size_t pos = 0; (pos = s.find("\r\n", pos)) != std::string::npos; pos += 2) {
        ++n;
    }
    return n;
}

// Uses lstat rather than stat, so a dangling link still counts as existing. The tests use this to
// see that the link itself was removed.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class SimTest : public ::testing::Test {
protected:
    // The link is always <temp dir>/COM3, whatever linkPath the options held. The client opens the
    // link, not the /dev/pts path.
    void StartSim(Options o) {
        o.linkPath = m_dir / "COM3";
        m_sim = std::make_unique<Simulator>(std::move(o));
        std::string error;
        // Start must succeed before the client opens the link, because the link exists only after
        // Start.
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        m_client = std::make_unique<Client>(m_dir / "COM3");
        ASSERT_TRUE(m_client->IsOpen());
    }
    // Tests below rely on 3 groups of 5 records each. For example, IREADLOCK2=ALL gives 15 record
    // lines plus OK, which is 16.
    void StartSample() {
        Options o;
        o.groups = SampleGroups(3, 5);
        StartSim(std::move(o));
    }
    void TearDown() override {
        // The client is closed first, then the simulator is stopped. m_sim stays null in tests
        // that never call StartSim.
        m_client.reset();
        if (m_sim) {
            m_sim->Stop();
        }
    }

    TempDir m_dir;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<Client> m_client;
};

} // namespace

TEST_F(SimTest, AnswersBatteryAndVersionAndRecordsTheBytes) {
    StartSample();
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IVERSION"), "+IVERSION: V2.1\r\nOK\r\n");
    // ReceivedBytes keeps the CR LF line ends, while ReceivedCommands holds the lines without
    // them.
    EXPECT_EQ(m_sim->ReceivedBytes(), "AT+IBATTERY\r\nAT+IVERSION\r\n");
    EXPECT_EQ(m_sim->ReceivedCommands(), (std::vector<std::string>{"AT+IBATTERY", "AT+IVERSION"}));
    // Clearing empties both the bytes and the command list.
    m_sim->ClearReceived();
    EXPECT_EQ(m_sim->ReceivedBytes(), "");
    EXPECT_TRUE(m_sim->ReceivedCommands().empty());
    EXPECT_EQ(m_sim->SlavePath().rfind("/dev/pts/", 0), 0u);
}

TEST_F(SimTest, ReadsGroupsAndLockLines) {
    StartSample();
    const std::vector<Group> groups = m_sim->Groups();
    const std::string reply = m_client->Exchange("AT+IREADGROUP");
    // rfind starting at index 2 only finds a match at index 2 or earlier, so a result of 2 means
    // the reply begins with "1," followed by the label.
    EXPECT_EQ(reply.rfind(kLabel1, 2), 2u);
    // The first line's length: "1," (2) plus the label, plus "," (1), plus a 19-character time,
    // plus CR LF (2).
    EXPECT_EQ(reply.substr(0, 2 + kLabel1.size() + 1 + 19 + 2),
              "1," + kLabel1 + "," + groups[0].createdAt + "\r\n");
    EXPECT_EQ(CountLines(reply), 4);

    const LockRecord& r = groups[1].records[0];
    std::string locks = m_client->Exchange("AT+IREADLOCK2=2");
    // Group 2's five records plus OK.
    EXPECT_EQ(CountLines(locks), 6);
    // IREADLOCK2 fields in order: group, barcode, model, state, auth code, collection time and
    // method. IREADLOCK below keeps only group, barcode, state and auth code.
    EXPECT_EQ(locks.substr(0, locks.find("\r\n")), "2," + r.barcode + "," + r.model + "," +
                                                       r.lockState + "," + r.authCode + "," +
                                                       r.collectedAt + "," + r.method);
    EXPECT_EQ(CountLines(m_client->Exchange("AT+IREADLOCK2=ALL")), 16);

    std::string old = m_client->Exchange("AT+IREADLOCK=2");
    EXPECT_EQ(CountLines(old), 6);
    EXPECT_EQ(old.substr(0, old.find("\r\n")),
              "2," + r.barcode + "," + r.lockState + "," + r.authCode);
    EXPECT_EQ(CountLines(m_client->Exchange("AT+IREADLOCK=ALL")), 16);

    // An unknown group answers just OK, while a group that is not a number answers ERROR.
    EXPECT_EQ(m_client->Exchange("AT+IREADLOCK2=99"), "OK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IREADLOCK2=x"), "ERROR\r\n");
}

TEST_F(SimTest, WritesFlushesAndDeletes) {
    StartSample();
    // Group 7 does not exist yet, and the first write creates it as the fourth group, as the
    // checks below show.
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=7,ABCDEFGH12345678,0,1,"), "OK\r\n");
    EXPECT_EQ(
        m_client->Exchange("AT+IWRITELOCK=7,ABCDEFGH12345679,0,0,0123456789ABCDEF0123456789ABCDEF"),
        "OK\r\n");
    // Group 2 gains a sixth record.
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=2,ABCDEFGH12345670,0,1,"), "OK\r\n");
    // Malformed lines: not five fields, a group that is not a number.
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=7,ABCDEFGH12345678,0,1"), "ERROR\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=7,A,0,1,,x"), "ERROR\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=x,A,0,1,"), "ERROR\r\n");
    // An LF inside the data must not let one command store two records.
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=1,A,0,1,X\n1,B,0,1,Y"), "ERROR\r\n");

    std::vector<Group> groups = m_sim->Groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3].number, 7);
    // The new group's label is its number followed by the same suffix bytes as kLabel1.
    EXPECT_EQ(groups[3].label, "7\xBA\xC5\xB2\xD6\xBF\xE2");
    EXPECT_EQ(groups[3].createdAt.size(), 19u);
    ASSERT_EQ(groups[3].records.size(), 2u);
    EXPECT_EQ(groups[3].records[1].authCode, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(groups[3].records[1].lockState, "0");
    EXPECT_EQ(groups[3].records[1].method, "3");
    EXPECT_EQ(groups[1].records.size(), 6u);

    std::string lines = m_client->Exchange("AT+IREADLOCK2=7");
    // The first record has an empty auth code, so ",," comes before its collection time.
    EXPECT_EQ(lines.rfind("7,ABCDEFGH12345678,0,1,,", 0), 0u) << lines;
    // Two records plus OK.
    EXPECT_EQ(CountLines(lines), 3);

    EXPECT_EQ(m_client->Exchange("AT+IFLUSHGROUP=7"), "OK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IREADLOCK2=7"), "OK\r\n");
    EXPECT_EQ(m_sim->Groups().size(), 4u); // flushing keeps the group
    EXPECT_EQ(m_client->Exchange("AT+IDELETEGROUP=2"), "OK\r\n");
    groups = m_sim->Groups();
    ASSERT_EQ(groups.size(), 3u);
    // After group 2 is deleted, index 1 holds group 3, so the remaining groups keep their order.
    EXPECT_EQ(groups[1].number, 3);
    // Deleting a group that does not exist still answers OK.
    EXPECT_EQ(m_client->Exchange("AT+IDELETEGROUP=42"), "OK\r\n");
    // IFLUSHLOCK removes every group, not only their records, so IREADGROUP then answers OK alone.
    EXPECT_EQ(m_client->Exchange("AT+IFLUSHLOCK"), "OK\r\n");
    EXPECT_TRUE(m_sim->Groups().empty());
    EXPECT_EQ(m_client->Exchange("AT+IREADGROUP"), "OK\r\n");
}

TEST_F(SimTest, StoresTheSyncTimeAndRefusesUnknownCommands) {
    StartSample();
    EXPECT_EQ(m_sim->LastSyncTime(), 0);
    EXPECT_EQ(m_client->Exchange("AT+ISYNCTIME=1700000000"), "OK\r\n");
    EXPECT_EQ(m_sim->LastSyncTime(), 1700000000);
    EXPECT_EQ(m_client->Exchange("AT+ISYNCTIME=soon"), "ERROR\r\n");
    EXPECT_EQ(m_client->Exchange("AT+FOO"), "ERROR\r\n");
    // Commands are case-sensitive.
    EXPECT_EQ(m_client->Exchange("at+ibattery"), "ERROR\r\n");
    // Stray bytes before a command and lone line ends are ignored.
    m_client->Send(std::string("\r\n\n\0zz", 6));
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
    // Two commands in one write are answered in turn.
    m_client->Purge();
    // Both replies come back in order. The terminator includes "V2.1", so ReadUntil does not stop
    // at the first OK.
    m_client->Send("AT+IBATTERY\r\nAT+IVERSION\r\n");
    EXPECT_EQ(m_client->ReadUntil("V2.1\r\nOK\r\n", 2000),
              "+IBATTERY: 85\r\nOK\r\n+IVERSION: V2.1\r\nOK\r\n");
}

// Sync times are signed 64-bit numbers of seconds; anything beyond that
// range is refused rather than wrapped.
TEST_F(SimTest, RefusesSyncTimesOutsideTheSigned64BitRange) {
    StartSample();
    struct Case {
        const char* value;
        bool accepted;
        std::int64_t kept;
    };
    // kept is only read for accepted values. A refused value must leave the previous time, which
    // is why before is compared instead.
    const Case cases[] = {
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"+42", true, 42},
        {"9223372036854775808", false, 0}, // 2^63
        {"9223372036854775815", false, 0}, // wrapped to a negative time before
        {"9223372036854775819", false, 0},
        {"-9223372036854775809", false, 0},
        {"-9223372036854775818", false, 0},
        {"18446744073709551616", false, 0}, // 2^64
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        const std::int64_t before = m_sim->LastSyncTime();
        EXPECT_EQ(m_client->Exchange(std::string("AT+ISYNCTIME=") + c.value),
                  c.accepted ? "OK\r\n" : "ERROR\r\n")
            << c.value;
        EXPECT_EQ(m_sim->LastSyncTime(), c.accepted ? c.kept : before) << c.value;
    }
}

// Each block sets one fault on a fresh Faults(), so no earlier fault carries over.
TEST_F(SimTest, FaultsChangeTheReplyBytes) {
    StartSample();
    Faults f;
    f.echo = true;
    f.blankLine = true;
    m_sim->SetFaults(f);
    // echo sends the command line back first, and blankLine puts an empty line before the reply.
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "AT+IBATTERY\r\n\r\n+IBATTERY: 85\r\nOK\r\n");

    f = Faults();
    f.nulBytes = true;
    m_sim->SetFaults(f);
    // The explicit length 22 keeps the NUL inside the string. Built from the literal alone, the
    // string would end at the NUL.
    EXPECT_EQ(m_client->Exchange("AT+IVERSION"), std::string("+IVERSION: V2.1\r\n\0OK\r\n", 22));

    f = Faults();
    f.missingOk = true;
    m_sim->SetFaults(f);
    m_client->Purge();
    m_client->Send("AT+IBATTERY\r\n");
    // With no OK the reply would never end, so ReadUntil with an empty terminator collects for 300
    // ms instead of letting Exchange wait its full 2 s.
    EXPECT_EQ(m_client->ReadUntil("", 300), "+IBATTERY: 85\r\n");

    f = Faults();
    f.refuseWrites = true;
    m_sim->SetFaults(f);
    // A refused write still ends with OK, and group 1 keeps its five records.
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=1,ABCDEFGH12345678,0,1,"),
              "+IWRITELOCK: FULL\r\nOK\r\n");
    EXPECT_EQ(m_sim->Groups()[0].records.size(), 5u); // not stored

    f = Faults();
    f.silent = true;
    m_sim->SetFaults(f);
    m_sim->ClearReceived();
    m_client->Purge();
    m_client->Send("AT+IBATTERY\r\n");
    EXPECT_EQ(m_client->ReadUntil("", 300), "");
    // A silent simulator still records the command; it only withholds the reply.
    EXPECT_EQ(m_sim->ReceivedCommands(), std::vector<std::string>{"AT+IBATTERY"});

    m_sim->SetFaults(Faults());
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
}

TEST_F(SimTest, ReplyOverridesReplaceTheAnswer) {
    StartSample();
    m_sim->SetReplyOverride("AT+IBATTERY", "+IBATTERY: 100\r\nOK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 100\r\nOK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 100\r\nOK\r\n"); // stays
    m_sim->SetReplyOverride("AT+IWRITELOCK=", "OK\r\n");
    // When two prefixes match, the longer one's reply is sent.
    m_sim->SetReplyOverride("AT+IWRITELOCK=9", "+IWRITELOCK: NO\r\nOK\r\n"); // longest wins
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=1,A,0,1,"), "OK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=9,A,0,1,"), "+IWRITELOCK: NO\r\nOK\r\n");
    EXPECT_EQ(m_sim->Groups()[0].records.size(), 5u); // overridden commands are not carried out

    // A huge reply, and faults still apply to overrides.
    const std::string big = std::string(256 * 1024, 'x') + "\r\nOK\r\n";
    m_sim->SetReplyOverride("AT+IREADGROUP", big);
    // 256 KiB plus the OK line; the limit is raised to 5 s for the larger transfer.
    EXPECT_EQ(m_client->Exchange("AT+IREADGROUP", 5000), big);
    Faults f;
    f.blankLine = true;
    m_sim->SetFaults(f);
    // The blank-line fault is applied on top of the overridden reply.
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "\r\n+IBATTERY: 100\r\nOK\r\n");

    // Without overrides and faults the stored battery answer of 85 returns.
    m_sim->ClearReplyOverrides();
    m_sim->SetFaults(Faults());
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
}

TEST_F(SimTest, PacesRepliesAtTheBaudRate) {
    StartSample();
    // 11,520 bytes at 115,200 baud, 10 bits a byte: 1.000 s on the wire.
    const std::string reply = std::string(11520 - 4, 'p') + "OK\r\n";
    m_sim->SetReplyOverride("AT+IREADGROUP", reply);
    Faults f;
    f.baud = 115200;
    m_sim->SetFaults(f);
    m_client->Purge();
    const auto t0 = Clock::now();
    m_client->Send("AT+IREADGROUP\r\n");
    // The limit of 3 s leaves room above the expected 1 s on the wire.
    const std::string got = m_client->ReadUntil("OK\r\n", 3000);
    const double seconds = SecondsSince(t0);
    EXPECT_EQ(got.size(), reply.size());
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 1.05); // scheduling slack on a loaded machine
}

TEST_F(SimTest, SlowPacesA128KiBReplyWithinOnePercent) {
    StartSample();
    const size_t size = 128 * 1024;
    const std::string reply = std::string(size - 4, 'p') + "OK\r\n";
    m_sim->SetReplyOverride("AT+IREADLOCK2=", reply);
    Faults f;
    f.baud = 115200;
    m_sim->SetFaults(f);
    m_client->Purge();
    const auto t0 = Clock::now();
    m_client->Send("AT+IREADLOCK2=1\r\n");
    const std::string got = m_client->ReadUntil("OK\r\n", 15000);
    const double seconds = SecondsSince(t0);
    // 131,072 bytes × 10 bits / 115,200 baud ≈ 11.38 s, so the upper bound of 1 % is about 11.49
    // s.
    const double wire = static_cast<double>(size) * 10.0 / 115200.0; // 11.38 s
    EXPECT_EQ(got.size(), size);
    EXPECT_GE(seconds, wire);
    EXPECT_LT(seconds, wire * 1.01);
}

TEST_F(SimTest, HangsUpAfterNCommands) {
    StartSample();
    Faults f;
    f.hangUpAfter = 1;
    m_sim->SetFaults(f);
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
    // Expects the simulator to have finished its run within 3 s after the first answer.
    EXPECT_TRUE(m_sim->WaitFor(3000));
    bool hungUp = false;
    m_client->Send("AT+IVERSION\r\n");
    // With an empty terminator the read ends only at a hang-up or after 1 s, and hungUp shows that
    // it was the hang-up.
    EXPECT_EQ(m_client->ReadUntil("", 1000, &hungUp), "");
    EXPECT_TRUE(hungUp);
    // Hanging up also removes the link.
    EXPECT_FALSE(Exists(m_dir / "COM3"));
}

TEST_F(SimTest, HangsUpInTheMiddleOfAReply) {
    StartSample();
    m_sim->SetReplyOverride("AT+IREADGROUP", std::string(5000, 'g') + "\r\nOK\r\n");
    Faults f;
    f.hangUpAfterBytes = 1000;
    m_sim->SetFaults(f);
    m_client->Purge();
    m_client->Send("AT+IREADGROUP\r\n");
    bool hungUp = false;
    const std::string got = m_client->ReadUntil("", 3000, &hungUp);
    EXPECT_TRUE(hungUp);
    // Exactly the first 1000 bytes of the reply arrive before the line closes.
    EXPECT_EQ(got, std::string(1000, 'g'));
    EXPECT_TRUE(m_sim->WaitFor(1000));
}

TEST_F(SimTest, StopsPromptlyWhileTheClientDoesNotRead) {
    StartSample();
    m_sim->SetReplyOverride("AT+IREADGROUP", std::string(1024 * 1024, 'x') + "OK\r\n");
    m_client->Send("AT+IREADGROUP\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the pty buffer fills up
    const auto t0 = Clock::now();
    m_sim->Stop();
    // Stop must return within 0.3 s even though the reply writer is stuck on a full pty buffer.
    EXPECT_LT(SecondsSince(t0), 0.3);
    EXPECT_FALSE(Exists(m_dir / "COM3"));
    EXPECT_TRUE(m_sim->WaitFor(0));
}

// A device cannot see the PC purge its port: the reply in progress goes on
// to its end, and the next command is answered after it.
TEST_F(SimTest, APurgeDoesNotStopTheReplyInProgress) {
    StartSample();
    const std::string big = std::string(1024 * 1024, 'x') + "\r\nOK\r\n";
    m_sim->SetReplyOverride("AT+IREADGROUP", big);
    m_client->Send("AT+IREADGROUP\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    m_client->Purge(); // the client gives up and asks something else
    m_client->Send("AT+IBATTERY\r\n");
    const std::string got = m_client->ReadUntil("+IBATTERY: 85\r\nOK\r\n", 5000);
    // At least 1000 bytes show that the long reply was still arriving after the purge.
    ASSERT_GE(got.size(), 1000u);
    // What the purge dropped is gone; the rest of the long reply comes
    // first, whole to its end, then the new answer.
    EXPECT_EQ(got.substr(got.size() - 26), "x\r\nOK\r\n+IBATTERY: 85\r\nOK\r\n");
    // Receiving big.size() + 19 bytes would mean nothing was lost, so a smaller total proves the
    // purge dropped part of the reply.
    EXPECT_LT(got.size(), big.size() + 19);
    // Purges counts the flushes the simulator noticed on its side.
    EXPECT_GE(m_sim->Purges(), 1);
}

TEST_F(SimTest, SurvivesClientsClosingAndReopening) {
    StartSample();
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
    m_client.reset();
    // A short pause lets the simulator see the close before the link is opened again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_client = std::make_unique<Client>(m_dir / "COM3");
    ASSERT_TRUE(m_client->IsOpen());
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");
}

TEST_F(SimTest, LinkReplacesAStaleLinkButNotAFile) {
    // A dangling link left at COM3 is replaced when the simulator starts.
    ASSERT_EQ(symlink("/nonexistent/pts", (m_dir / "COM3").c_str()), 0);
    StartSample();
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 85\r\nOK\r\n");

    std::ofstream(m_dir / "COM4") << "a file";
    Options o;
    o.linkPath = m_dir / "COM4";
    Simulator second(o);
    std::string error;
    // A regular file at the link path is refused and left in place.
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(Exists(m_dir / "COM4"));
}

TEST_F(SimTest, LoadsTheStateFileAtStartAndSavesItAtStop) {
    {
        std::ofstream out(m_dir / "state.txt", std::ios::binary);
        // The state file holds key=value lines, then G lines for groups and L lines for records.
        out << "battery=61\nversion=V3.0\nG,4," << kLabel1 << ",2024-01-01 00:00:00\n"
            << "L,4,ABCDEFGH12345678,M,1,,2024-01-01 00:01:00,2\n";
    }
    Options o;
    o.statePath = m_dir / "state.txt";
    o.groups = SampleGroups(3, 5); // replaced by the file's
    StartSim(std::move(o));
    EXPECT_EQ(m_client->Exchange("AT+IBATTERY"), "+IBATTERY: 61\r\nOK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IREADGROUP"),
              "4," + kLabel1 + ",2024-01-01 00:00:00\r\nOK\r\n");
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=4,ABCDEFGH12345679,0,0,"), "OK\r\n");
    m_client.reset();
    m_sim->Stop();
    // An empty LastError after Stop means the state was saved without error.
    EXPECT_EQ(m_sim->LastError(), "");

    Options again;
    std::string error;
    ASSERT_TRUE(LoadState(m_dir / "state.txt", again, &error)) << error;
    EXPECT_EQ(again.battery, "61");
    EXPECT_EQ(again.version, "V3.0");
    ASSERT_EQ(again.groups.size(), 1u);
    ASSERT_EQ(again.groups[0].records.size(), 2u);
    // The record written over the line is saved after the one loaded from the file.
    EXPECT_EQ(again.groups[0].records[1].barcode, "ABCDEFGH12345679");
}

TEST_F(SimTest, CanBeStartedAgainAfterStop) {
    StartSample();
    EXPECT_EQ(m_client->Exchange("AT+IWRITELOCK=1,ABCDEFGH12345678,0,1,"), "OK\r\n");
    m_client.reset();
    m_sim->Stop();
    m_sim->Stop(); // twice is fine
    std::string error;
    ASSERT_TRUE(m_sim->Start(&error)) << error;
    m_client = std::make_unique<Client>(m_dir / "COM3");
    // Group 1's five records, plus the one written before Stop, plus OK make 7, so the store
    // survives Stop and Start.
    EXPECT_EQ(CountLines(m_client->Exchange("AT+IREADLOCK2=1")), 7);
}

// The program: --help, then a run that a signal ends.
TEST(UnlockerSimProgram, RunsUntilSignalledAndSavesItsState) {
    TempDir dir;
    {
        // The shell redirects --help to a file, and a zero exit status is required.
        std::string cmd = std::string(UNLOCKER_SIM_EXE) + " --help > " + (dir / "help.txt");
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string help = test_files::ReadFile(dir / "help.txt");
        EXPECT_NE(help.find("--hang-up-after N"), std::string::npos);
        EXPECT_NE(help.find("State file"), std::string::npos);
    }

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the pipe, and the child closes the read end it
    // inherited.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string link = dir / "COM5";
    const std::string state = dir / "state.txt";
    std::vector<std::string> args = {
        UNLOCKER_SIM_EXE, "--link", link,        "--state", state,     "--groups", "2",
        "--records",      "4",      "--battery", "77",      "--label", "号仓库"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, UNLOCKER_SIM_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the write end, so the read below sees end of file if the child exits
    // without printing.
    close(out[1]);

    // Wait for the one start line.
    std::string line;
    char c;
    // Reads one byte at a time up to the first newline, so nothing after the start line is taken.
    // It also stops at end of file.
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) {
        line += c;
    }
    close(out[0]);
    EXPECT_EQ(line.rfind("unlocker-sim: serving /dev/pts/", 0), 0u) << line;
    EXPECT_NE(line.find(" at " + link), std::string::npos) << line;
    {
        Client client(link);
        ASSERT_TRUE(client.IsOpen());
        EXPECT_EQ(client.Exchange("AT+IBATTERY"), "+IBATTERY: 77\r\nOK\r\n");
        // The label, given in UTF-8 on the command line, is served as the same bytes as kLabel1.
        EXPECT_EQ(client.Exchange("AT+IREADGROUP").rfind("1," + kLabel1 + ",", 0), 0u);
        EXPECT_EQ(client.Exchange("AT+IWRITELOCK=2,ABCDEFGH12345678,0,1,"), "OK\r\n");
    }
    // SIGTERM ends the run: it must exit with status 0, remove the link and save the state file.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Exists(link));

    Options saved;
    std::string error;
    ASSERT_TRUE(LoadState(state, saved, &error)) << error;
    EXPECT_EQ(saved.battery, "77");
    ASSERT_EQ(saved.groups.size(), 2u);
    // The second group's four records plus the one written over the line.
    EXPECT_EQ(saved.groups[1].records.size(), 5u);
}

namespace {

// Runs the program with `args` for at most `limitMs`; its exit status (or -1
// when it was still running and had to be killed), its standard error in
// *errors.
int RunProgram(const TempDir& dir, std::vector<std::string> args, int limitMs,
               std::string* errors) {
    const std::string errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file that is truncated on each run, so errors holds only this run's
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Standard output is discarded.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), UNLOCKER_SIM_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, UNLOCKER_SIM_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // -2 marks a failed spawn, distinct from -1 (killed after the limit) and from real exit
        // statuses.
        return -2;
    }
    int status = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    pid_t done = 0;
    // Polls every 10 ms until the child exits or the limit passes.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    *errors = test_files::ReadFile(errPath);
    // A child killed by a signal gives 128 plus the signal number, as a shell reports it. For
    // example, signal 11 gives 139.
    return done == 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace

// Texts on the command line that code page 936 cannot hold unchanged, or that
// the state file could not save back (a comma in a label, a line break), are
// refused before the simulator starts.
TEST(UnlockerSimProgram, RefusesCommandLineTextsItCannotKeep) {
    TempDir dir;
    const std::string link = dir / "COM6";
    const std::string tag = "\xF3\xA0\x80\x81"; // U+E0001 LANGUAGE TAG: glibc iconv drops it
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--label", "号仓库" + tag},
        {"--version", "V2" + tag},
        {"--battery", "\xF0\x9F\x98\x80"}, // an emoji
        {"--battery", "\xFF"},             // not UTF-8
        {"--label", "号,仓库"},
        {"--label", "号\r仓库"},
        {"--version", "V2\n1"},
        {"--battery", "8\r5"},
    };
    for (const auto& [option, value] : cases) {
        std::string errors;
        // Each refused text must end the program with status 2, name the option in its error
        // output and never create the link.
        EXPECT_EQ(RunProgram(dir, {"--link", link, "--groups", "1", option, value}, 3000, &errors),
                  2)
            << option << " " << value;
        EXPECT_NE(errors.find(option), std::string::npos) << errors;
        EXPECT_FALSE(Exists(link)) << option << " " << value;
    }
}
