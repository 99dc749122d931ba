// Exchanges over an open connection: the exact command bytes, the replies
// handed back, the version answer, buffer limits and a misbehaving unlocker.
#include "tests/common/long_lock_lines.h"
#include "linklib/at_exchange.h"
#include "tests/common/process_time.h"
#include "linklib/serial_port.h"
#include "tests/linklib/sim_fixture.h"
#include "tools/unlocker-sim/record_lines.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using ExchangeTest = SimulatedPorts;

TEST_F(ExchangeTest, EveryCommandGoesOutByteForByte) {
    auto& unlocker = AddUnlocker(2);
    ConnectQuietly();
    unlocker.ClearReceived();

    static char buffer[262144];
    char version[16];
    vaultix_get_version(version);
    vaultix_read(buffer, sizeof buffer);
    vaultix_read_ext(buffer, sizeof buffer);
    vaultix_read_by_group(5, buffer, sizeof buffer);
    vaultix_read_by_group_ext(12, buffer, sizeof buffer);
    vaultix_read_group(buffer, sizeof buffer);
    vaultix_flush_by_group(1);
    vaultix_delete_group(2);
    vaultix_write_one_lock("1,ABCDEFGH12345678,0,1,");
    vaultix_flush();
    vaultix_read_by_group(-3, buffer, sizeof buffer);

    EXPECT_EQ(unlocker.ReceivedBytes(), "AT+IVERSION\r\n"
                                        "AT+IREADLOCK=ALL\r\n"
                                        "AT+IREADLOCK2=ALL\r\n"
                                        "AT+IREADLOCK=5\r\n"
                                        "AT+IREADLOCK2=12\r\n"
                                        "AT+IREADGROUP\r\n"
                                        "AT+IFLUSHGROUP=1\r\n"
                                        "AT+IDELETEGROUP=2\r\n"
                                        "AT+IWRITELOCK=1,ABCDEFGH12345678,0,1,\r\n"
                                        "AT+IFLUSHLOCK\r\n"
                                        "AT+IREADLOCK=-3\r\n");
}

TEST_F(ExchangeTest, RepliesComeBackUnchangedWithTheirLength) {
    unlocker_sim::Options options = DefaultOptions();
    options.groups.clear();
    unlocker_sim::Group group;
    group.number = 4;
    group.label = "Returns";
    group.createdAt = "BOOK"; // the group line ends in the letters OK
    group.records.push_back({"1234567890ABCDEF", "M1", "1", "", "2024-03-01 08:05:00", "1"});
    options.groups.push_back(group);
    group.number = 5;
    group.label = "LOOK";
    group.createdAt = "2024-03-01 08:00:00";
    group.records.clear();
    options.groups.push_back(group);
    auto& unlocker = AddUnlocker(3, options);
    ConnectQuietly();

    char groups[4096];
    const std::string expectedGroups = "4,Returns,BOOK\r\n"
                                       "5,LOOK,2024-03-01 08:00:00\r\n";
    EXPECT_EQ(vaultix_read_group(groups, sizeof groups), static_cast<int>(expectedGroups.size()));
    EXPECT_EQ(std::string(groups), expectedGroups);

    char locks[4096];
    const std::string expectedLocks = "4,1234567890ABCDEF,M1,1,,2024-03-01 08:05:00,1\r\n";
    EXPECT_EQ(vaultix_read_by_group_ext(4, locks, sizeof locks),
              static_cast<int>(expectedLocks.size()));
    EXPECT_EQ(std::string(locks), expectedLocks);

    // A reply of exactly OK has length 0; the fixed-reply functions give
    // only the length.
    EXPECT_EQ(vaultix_read_by_group_ext(77, locks, sizeof locks), 0);
    EXPECT_STREQ(locks, "");
    EXPECT_EQ(vaultix_flush_by_group(4), 0);
    EXPECT_EQ(vaultix_delete_group(5), 0);
    unlocker.SetReplyOverride("AT+IFLUSHLOCK", "+IFLUSH: 2\r\nOK\r\n");
    EXPECT_EQ(vaultix_flush(), 12);
    unlocker.SetReplyOverride("AT+IREADGROUP", "1,A\r\nOK\r\n trailing bytes");
    EXPECT_EQ(vaultix_read_group(groups, sizeof groups), 5);
    EXPECT_STREQ(groups, "1,A\r\n");
}

TEST_F(ExchangeTest, NulBytesDoNotHideTheTerminator) {
    auto& unlocker = AddUnlocker(1);
    static const char reply[] = "1,A\0B,T\r\nOK\r\n";
    unlocker.SetReplyOverride("AT+IREADGROUP", std::string(reply, sizeof reply - 1));
    ConnectQuietly();
    char groups[256];
    EXPECT_EQ(vaultix_read_group(groups, sizeof groups), 9);
    EXPECT_EQ(std::string(groups, 9), std::string(reply, 9));
}

TEST_F(ExchangeTest, VersionTextIsCutToTheField) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    char version[16];

    unlocker.SetReplyOverride("AT+IVERSION", "+IVERSION: V1.2\r\nOK\r\n");
    ASSERT_EQ(vaultix_get_version(version), 0);
    EXPECT_STREQ(version, "V1.2");

    // Fourteen characters still fit the 31 usable bytes of the reply buffer.
    unlocker.SetReplyOverride("AT+IVERSION", "+IVERSION: ABCDEFGHIJKLMN\r\nOK\r\n");
    ASSERT_EQ(vaultix_get_version(version), 0);
    EXPECT_STREQ(version, "ABCDEFGHIJKLMN");

    // A wrong prefix leaves the field untouched.
    std::strcpy(version, "kept");
    unlocker.SetReplyOverride("AT+IVERSION", "\r\n+IVERSION: V9\r\nOK\r\n");
    EXPECT_EQ(vaultix_get_version(version), -1);
    EXPECT_STREQ(version, "kept");
    unlocker.SetReplyOverride("AT+IVERSION", "OK\r\n");
    EXPECT_EQ(vaultix_get_version(version), -1);
    EXPECT_STREQ(version, "kept");
}

TEST_F(ExchangeTest, ReplyLargerThanTheBufferFailsWithoutOverrun) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    // Short enough that the unlocker has sent all of it before the reading
    // starts, so that the next exchange's purge leaves none of it behind.
    std::string reply;
    for (int i = 0; i < 5; ++i)
        reply += std::to_string(i) + ",Group label,2024-01-01 00:00:00\r\n";
    unlocker.SetReplyOverride("AT+IREADGROUP", reply + "OK\r\n");

    char buffer[80];
    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(vaultix_read_group(buffer, 64), -1);
    EXPECT_EQ(std::strlen(buffer), 63u); // the partial text stays, NUL-terminated
    EXPECT_EQ(static_cast<unsigned char>(buffer[64]), 0x7Fu);
    // The reply fits exactly when the text and OK line take size - 1 bytes.
    std::string exact = "1,A,T\r\n";
    unlocker.SetReplyOverride("AT+IREADGROUP", exact + "OK\r\n");
    EXPECT_EQ(vaultix_read_group(buffer, static_cast<int>(exact.size()) + 5), 7);
    EXPECT_EQ(vaultix_read_group(buffer, static_cast<int>(exact.size()) + 4), -1);
    // Missing or degenerate buffers are refused without a crash.
    EXPECT_EQ(vaultix_read_group(nullptr, 100), -1);
    EXPECT_EQ(vaultix_read_group(buffer, 0), -1);
    EXPECT_EQ(vaultix_read_group(buffer, 1), -1);
}

// A live unlocker whose reply never ends in OK costs the whole limit; the
// wait polls instead of burning the processor. (A line that hangs up ends the
// exchange at once: pulled_cable_test.cpp.)
TEST_F(ExchangeTest, MissingOkWaitsOutTheLimitWithoutSpinning) {
    auto& unlocker = AddUnlocker(0);
    unlocker.SetReplyOverride("AT+IREADLOCK=", "1,2,3\r\n1,2");
    ConnectQuietly();

    char buffer[1024];
    const double cpuBefore = CpuSeconds();
    int result = 0;
    const double seconds =
        SecondsFor([&] { result = vaultix_read_by_group(1, buffer, sizeof buffer); });
    EXPECT_EQ(result, -1);
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 4.5);
    EXPECT_STREQ(buffer, "1,2,3\r\n1,2");

    unlocker_sim::Faults missingOk;
    missingOk.missingOk = true;
    unlocker.SetFaults(missingOk);
    const double waited = SecondsFor([&] { result = vaultix_flush(); });
    EXPECT_EQ(result, -1);
    EXPECT_GE(waited, 3.0);
    EXPECT_LT(CpuSeconds() - cpuBefore, 1.0);
}

// With room for nothing but the NUL no reply can be collected; sending the
// command anyway would leave its answer to be taken for the next command's.
TEST_F(ExchangeTest, AOneByteReplyBufferIsRefusedBeforeAnythingIsSent) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    unlocker.ClearReceived();

    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(vaultix_read_group(buffer, 1), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_EQ(vaultix_read_by_group_ext(1, buffer, 1), -1);
    EXPECT_EQ(vaultix_read(buffer, 1), -1);

    SerialPort port;
    ASSERT_EQ(port.Open(3, 115200, 'N', 8, 1, 9), 0); // no such port: -2 first
    EXPECT_EQ(at_exchange(port, "AT+IVERSION\r\n", buffer, 1, kShortExchange), -2);
    EXPECT_EQ(unlocker.ReceivedBytes(), "");

    // The next exchange gets its own answer.
    char groups[4096];
    EXPECT_GT(vaultix_read_group(groups, sizeof groups), 0);
    EXPECT_EQ(unlocker.ReceivedCommands(), std::vector<std::string>{"AT+IREADGROUP"});
}

// A device sends the rest of a reply whatever the PC does with its buffers.
// When the library gives a reply up (it outgrew the buffer, or a short
// command's limit passed while bytes still came) it reads the rest off, so
// the next command gets exactly its own answer and never the tail of the
// last one.
TEST_F(ExchangeTest, AReplyGivenUpIsReadOffBeforeTheNextCommand) {
    static char buffer[262144 + 64];
    const struct {
        const char* what;
        std::string reply;
        int baud;
        int (*read)(int size);
        int size;
    } cases[] = {
        {"552 KB into 262,144 bytes", test_lines::LongLockLines(4000) + "OK\r\n", 0,
         [](int size) { return vaultix_read_by_group_ext(1, buffer, size); }, 262144},
        {"the 3 s limit passes mid-reply (8 KB at 19200 baud)",
         test_lines::LongLockLines(60) + "OK\r\n", 19200,
         [](int size) { return vaultix_read_by_group(1, buffer, size); }, 262144},
        {"a version longer than its 32-byte buffer", "+IVERSION: V1.23456789ABCDEFG\r\nOK\r\n", 0,
         [](int) { return vaultix_get_version(buffer); }, 16},
    };
    for (const auto& c : cases) {
        auto& unlocker = AddUnlocker(0);
        ConnectQuietly();
        unlocker.SetReplyOverride("AT+IREADLOCK", c.reply);
        unlocker.SetReplyOverride("AT+IVERSION", c.reply);
        unlocker_sim::Faults paced;
        paced.baud = c.baud;
        unlocker.SetFaults(paced);
        std::memset(buffer, 0x7F, sizeof buffer);

        EXPECT_EQ(c.read(c.size), -1) << c.what;
        if (c.size == 262144) {
            EXPECT_LE(std::strlen(buffer), 262143u) << c.what;
            EXPECT_EQ(static_cast<unsigned char>(buffer[262144]), 0x7Fu) << c.what;
        }
        unlocker.ClearReplyOverrides();
        unlocker.SetFaults(unlocker_sim::Faults());
        static char groups[131072];
        const int length = vaultix_read_group(groups, sizeof groups);
        EXPECT_EQ(std::string(groups, length > 0 ? length : 0),
                  unlocker_sim::GroupLines(unlocker.Groups()))
            << c.what;
        EXPECT_GE(unlocker.Purges(), 1) << c.what; // the PC purged; the device went on
        vaultix_disconnect();
        RemoveUnlockers();
    }
}
