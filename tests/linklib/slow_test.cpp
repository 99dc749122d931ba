// The long reads' 15-second limit: a reply still coming in after 15 s is
// read on while bytes keep coming (a big group over a serial adapter), and a
// silent unlocker still fails at 15 s.
#include "tests/linklib/sim_fixture.h"

#include <string>

using SlowTest = SimulatedPorts;

TEST_F(SlowTest, LongReadGoesOnWhileBytesStillFlow) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    // 40,000 bytes at 19200 baud take about 21 s on the wire.
    std::string reply;
    while (reply.size() < 40000)
        reply += "1,0123456789ABCDEF,-,1,,2024-01-01 00:00:00,1\r\n";
    unlocker.SetReplyOverride("AT+IREADLOCK2=", reply + "OK\r\n");
    unlocker_sim::Faults paced;
    paced.baud = 19200;
    unlocker.SetFaults(paced);

    static char buffer[262144];
    int result = 0;
    const double seconds =
        SecondsFor([&] { result = vaultix_read_by_group_ext(1, buffer, sizeof buffer); });
    EXPECT_EQ(result, static_cast<int>(reply.size()));
    EXPECT_EQ(std::string(buffer), reply);
    const double wire = static_cast<double>(reply.size() + 4) * 10.0 / 19200.0;
    EXPECT_GE(seconds, wire);
    EXPECT_LT(seconds, wire + 1.5);
}

TEST_F(SlowTest, ASilentUnlockerStillFailsAtFifteenSeconds) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    unlocker_sim::Faults silent;
    silent.silent = true;
    unlocker.SetFaults(silent);

    static char buffer[262144];
    int result = 0;
    const double seconds = SecondsFor([&] { result = vaultix_read_group(buffer, sizeof buffer); });
    EXPECT_EQ(result, -1);
    EXPECT_GE(seconds, 15.0);
    EXPECT_LT(seconds, 16.5);
}

// An unlocker that sends part of a reply and then stops: 3 s of quiet after
// the limit end the read, not the 5-minute cap.
TEST_F(SlowTest, QuietAfterTheLimitEndsTheRead) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    std::string reply;
    while (reply.size() < 33000)
        reply += "1,0123456789ABCDEF,-,1,,2024-01-01 00:00:00,1\r\n";
    unlocker.SetReplyOverride("AT+IREADLOCK2=", reply); // never ends in OK
    unlocker_sim::Faults paced;
    paced.baud = 19200; // about 17 s on the wire
    unlocker.SetFaults(paced);

    static char buffer[262144];
    int result = 0;
    const double seconds =
        SecondsFor([&] { result = vaultix_read_by_group_ext(1, buffer, sizeof buffer); });
    EXPECT_EQ(result, -1);
    const double wire = static_cast<double>(reply.size()) * 10.0 / 19200.0;
    EXPECT_GE(seconds, wire + 3.0);
    EXPECT_LT(seconds, wire + 4.5);
    EXPECT_EQ(std::string(buffer), reply);
}
