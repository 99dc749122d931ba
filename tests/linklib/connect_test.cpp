// Connecting: the search over COM0..COM63, the battery probe, the clock
// synchronisation and the connection's life cycle.
#include "tests/linklib/sim_fixture.h"

#include <ctime>
#include <cstring>

using ConnectTest = SimulatedPorts;

// Both fields start full of 'x', so the checks below show that a failed connect writes an empty
// string into each instead of leaving them alone.
TEST_F(ConnectTest, NoUnlockerLeavesFieldsEmptyAndNothingOpen) {
    char port[16];
    char battery[8];
    std::memset(port, 'x', sizeof port);
    std::memset(battery, 'x', sizeof battery);
    EXPECT_EQ(vaultix_connect(port, battery), -2);
    EXPECT_STREQ(port, "");
    EXPECT_STREQ(battery, "");

    // Every exchange answers -2 when no connection is open.
    char buffer[64];
    EXPECT_EQ(vaultix_read_group(buffer, sizeof buffer), -2);
    EXPECT_EQ(vaultix_get_version(buffer), -2);
    EXPECT_EQ(vaultix_flush(), -2);
    EXPECT_EQ(vaultix_write("1,A,0,1,\n"), -2);
    EXPECT_EQ(vaultix_write_one_lock("1,A,0,1,"), -2);
    EXPECT_EQ(vaultix_sync_time(), -2);
}

// Unlockers sit on ports 3, 7 and 9, and the search climbs from COM0, so the silent one on COM3 is
// probed first and the one on COM9 should never be reached.
TEST_F(ConnectTest, FindsTheUnlockerBehindASilentPortAndFillsTheFields) {
    unlocker_sim::Options silent = DefaultOptions();
    silent.faults.silent = true;
    auto& mute = AddUnlocker(3, silent);
    auto& unlocker = AddUnlocker(7);
    auto& second = AddUnlocker(9);

    char port[16] = {};
    char battery[8] = {};
    int result = 0;
    const double seconds = SecondsFor([&] { result = vaultix_connect(port, battery); });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(port, "COM7");
    EXPECT_STREQ(battery, "85");
    // The silent port was probed and waited out: it costs its 3 s limit.
    EXPECT_EQ(mute.ReceivedBytes(), "AT+IBATTERY\r\n");
    // The battery probe's 3 s limit: at least 3.0 seconds shows that the silent port's wait was
    // taken in full.
    EXPECT_GE(seconds, 3.0);
    // The first unlocker found ends the search.
    EXPECT_EQ(second.ReceivedBytes(), "");
    // The connect synchronised the clock and left the port open.
    const auto commands = unlocker.ReceivedCommands();
    // Exactly two commands go out during connect: the battery probe, then the clock sync.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], "AT+IBATTERY");
    // rfind at position 0 checks only the prefix, whatever time value follows it.
    EXPECT_EQ(commands[1].rfind("AT+ISYNCTIME=", 0), 0u);
    char groups[4096];
    // A positive length here shows that the port stayed open after connect.
    EXPECT_GT(vaultix_read_group(groups, sizeof groups), 0);
}

// The battery text runs from after "+IBATTERY: " to the line end, at most four characters: "12345"
// becomes "1234", and a bare LF ends "7" just as CR LF ends "9".
TEST_F(ConnectTest, BatteryValueIsCutToFourCharactersAtTheLineEnd) {
    auto& unlocker = AddUnlocker(0);
    const struct {
        const char* reply;
        const char* battery;
    } cases[] = {
        {"+IBATTERY: 100\r\nOK\r\n", "100"},
        {"+IBATTERY: 12345\r\nOK\r\n", "1234"},
        {"+IBATTERY: 7\nOK\r\n", "7"},
        {"+IBATTERY: 9\r\nOK\r\n", "9"},
    };
    for (const auto& c : cases) {
        unlocker.SetReplyOverride("AT+IBATTERY", c.reply);
        char port[16] = {};
        // The 'x' fill makes sure the NUL after the cut text was written by the call and was not
        // already there.
        char battery[8];
        std::memset(battery, 'x', sizeof battery);
        ASSERT_EQ(vaultix_connect_ext(port, battery, 0), 0) << c.reply;
        EXPECT_STREQ(battery, c.battery) << c.reply;
        EXPECT_STREQ(port, "COM0");
    }
}

// None of these four replies begins with "+IBATTERY: ": one has a blank line first, one an echo,
// one lacks the colon, one is a bare OK. Each counts as no unlocker, so the whole search fails
// with -2.
TEST_F(ConnectTest, RepliesThatAreNotABatteryAnswerAreNoUnlocker) {
    unlocker_sim::Options blank = DefaultOptions();
    blank.faults.blankLine = true; // CR LF before "+IBATTERY: "
    AddUnlocker(1, blank);
    unlocker_sim::Options echo = DefaultOptions();
    echo.faults.echo = true; // the command comes back first
    AddUnlocker(2, echo);
    auto& wrong = AddUnlocker(4);
    wrong.SetReplyOverride("AT+IBATTERY", "+IBATTERY 80\r\nOK\r\n");
    auto& empty = AddUnlocker(5);
    empty.SetReplyOverride("AT+IBATTERY", "OK\r\n");

    char port[16] = {};
    char battery[8] = {};
    EXPECT_EQ(vaultix_connect(port, battery), -2);
    EXPECT_STREQ(port, "");
    EXPECT_STREQ(battery, "");
    // -2 rather than -3 shows that no probed port stayed open.
    EXPECT_EQ(vaultix_read_config(0), -2); // no port was left open
}

TEST_F(ConnectTest, SynchronisesTheClockWithTheCurrentTime) {
    auto& unlocker = AddUnlocker(12);
    char port[16] = {};
    char battery[8] = {};
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    ASSERT_EQ(vaultix_connect(port, battery), 0);
    const auto after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_STREQ(port, "COM12");
    // The sync value falls between the two clock readings, so it is the current time in seconds.
    EXPECT_GE(unlocker.LastSyncTime(), before);
    EXPECT_LE(unlocker.LastSyncTime(), after);

    unlocker.ClearReceived();
    EXPECT_EQ(vaultix_sync_time(), 0);
    const auto commands = unlocker.ReceivedCommands();
    ASSERT_EQ(commands.size(), 1u);
    // A later sync sends a single command carrying the time in decimal seconds.
    EXPECT_EQ(commands[0], "AT+ISYNCTIME=" + std::to_string(unlocker.LastSyncTime()));
}

TEST_F(ConnectTest, LifeCycleDisconnectCleanupAndReconnect) {
    auto& unlocker = AddUnlocker(6);
    ConnectQuietly();
    // While connected the configuration functions give -3, and without a connection they give -2;
    // the final loop shows they never send anything.
    EXPECT_EQ(vaultix_read_config(0), -3);
    EXPECT_EQ(vaultix_save_config(0), -3);
    EXPECT_EQ(vaultix_update(0), -3);

    // A second connect closes the port and searches again from COM0.
    char port[16] = {};
    char battery[8] = {};
    ASSERT_EQ(vaultix_connect_ext(port, battery, 0), 0);
    EXPECT_STREQ(port, "COM6");

    EXPECT_EQ(vaultix_disconnect(), 0);
    // Disconnecting twice is allowed and returns 0 both times.
    EXPECT_EQ(vaultix_disconnect(), 0);
    EXPECT_EQ(vaultix_read_config(0), -2);
    EXPECT_EQ(vaultix_save_config(0), -2);
    EXPECT_EQ(vaultix_update(0), -2);
    char buffer[64];
    EXPECT_EQ(vaultix_read_group(buffer, sizeof buffer), -2);

    ConnectQuietly();
    EXPECT_EQ(vaultix_cleanup(), 0);
    // Cleanup also closes the connection and may be called twice.
    EXPECT_EQ(vaultix_cleanup(), 0);
    EXPECT_EQ(vaultix_flush(), -2);
    // The configuration functions never reach the unlocker.
    for (const auto& command : unlocker.ReceivedCommands())
        EXPECT_EQ(command, "AT+IBATTERY");
}
