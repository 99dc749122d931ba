// The long reads' 15-second limit counts from the start of the wait, not
// from the last byte: a reply still trickling in after 15 s fails.
#include "tests/linklib/sim_fixture.h"

#include <string>

using SlowTest = SimulatedPorts;

TEST_F(SlowTest, LongReadFailsAfterFifteenSecondsWhileBytesStillFlow) {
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
    EXPECT_EQ(result, -1);
    EXPECT_GE(seconds, 15.0);
    EXPECT_LT(seconds, 16.5);
    EXPECT_GT(std::string(buffer).size(), 20000u); // bytes were arriving all along
}
