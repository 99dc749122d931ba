// A pulled cable: once the unlocker's line is gone, the library closes the
// port as soon as it finds out, and every call fails at once with "no port
// open" instead of waiting out its write deadline and reply limit; nothing
// reopens the port by itself.
#include "linklib/at_exchange.h"
#include "tests/common/process_time.h"
#include "linklib/serial_port.h"
#include "tests/linklib/sim_fixture.h"

#include <string>

using PulledCableTest = SimulatedPorts;

namespace {

// Far below the 3 s reply limit, with room for a loaded machine.
constexpr double kAtOnceSeconds = 2.0;

// The simulator hangs up at once, as the line does when the cable is pulled.
void PullCable(unlocker_sim::Simulator& unlocker) {
    unlocker_sim::Faults pulled;
    pulled.hangUpAfter = 0;
    unlocker.SetFaults(pulled);
    ASSERT_TRUE(unlocker.WaitFor(3000));
}

} // namespace

TEST_F(PulledCableTest, SerialPortReportsTheDeviceGoneUntilTheNextOpen) {
    auto& unlocker = AddUnlocker(0);
    AddUnlocker(1);
    SerialPort port;
    ASSERT_EQ(port.Open(0, 115200, 'N', 8, 1, 9), 1);
    EXPECT_FALSE(port.IsDeviceGone());
    PullCable(unlocker);

    EXPECT_TRUE(port.CheckDeviceGone()); // seen without sending anything
    EXPECT_EQ(port.Write("AT+IBATTERY\r\n", 0), -1);
    EXPECT_TRUE(port.IsDeviceGone());
    EXPECT_TRUE(port.IsOpen()); // the handle stays until Close or Open
    char reply[32];
    EXPECT_EQ(port.Read(reply, sizeof reply, 50), 0);

    ASSERT_EQ(port.Open(1, 115200, 'N', 8, 1, 9), 1);
    EXPECT_FALSE(port.IsDeviceGone());
    EXPECT_EQ(port.Write("AT+IBATTERY\r\n", 0), 13);
}

// Every kind of call on the pulled line: -2 at once, each time, and no busy
// waiting: the first call found the line gone before its command went out
// and closed the port.
TEST_F(PulledCableTest, EveryExchangeFailsAtOnceWithNoPortOpen) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    PullCable(unlocker);

    static char buffer[262144];
    char version[16] = "kept";
    const struct {
        const char* what;
        int (*call)(char* buffer, char* version);
    } calls[] = {
        {"version", [](char*, char* v) { return vaultix_get_version(v); }},
        {"read_group", [](char* b, char*) { return vaultix_read_group(b, sizeof buffer); }},
        {"read_by_group_ext",
         [](char* b, char*) { return vaultix_read_by_group_ext(1, b, sizeof buffer); }},
        {"flush", [](char*, char*) { return vaultix_flush(); }},
        {"write_one_lock", [](char*, char*) { return vaultix_write_one_lock("1,A,0,1,"); }},
        {"sync_time", [](char*, char*) { return vaultix_sync_time(); }},
        {"version again", [](char*, char* v) { return vaultix_get_version(v); }},
    };
    const double cpuBefore = CpuSeconds();
    for (const auto& c : calls) {
        int result = 0;
        const double seconds = SecondsFor([&] { result = c.call(buffer, version); });
        EXPECT_EQ(result, -2) << c.what;
        EXPECT_LT(seconds, kAtOnceSeconds) << c.what;
    }
    EXPECT_LT(CpuSeconds() - cpuBefore, 1.0);
    EXPECT_STREQ(version, "kept");
    EXPECT_EQ(vaultix_read_config(0), -2);
    EXPECT_EQ(unlocker.ReceivedCommands().size(), 1u); // the battery probe only
}

// The configuration functions send nothing, and tell whether the port still
// stands: a hang-up while nobody used the port closes it.
TEST_F(PulledCableTest, AHangUpIsFoundWithoutSendingAnything) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    EXPECT_EQ(vaultix_read_config(0), -3);
    PullCable(unlocker);
    EXPECT_EQ(vaultix_update(0), -2);
    EXPECT_EQ(vaultix_read_config(0), -2);
    EXPECT_EQ(unlocker.ReceivedCommands().size(), 1u);
}

// The lines before the pull went out and were accepted; the rest could not
// go out, and a count would pass the write off as done.
TEST_F(PulledCableTest, AWriteCutByThePullReportsNoPort) {
    unlocker_sim::Options options = DefaultOptions();
    options.faults.hangUpAfter = 1 + 3; // the battery probe, then three write lines
    auto& unlocker = AddUnlocker(0, options);
    ConnectQuietly();

    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "1,PULLED" + std::to_string(i) + ",0,1,\n";
    int result = 0;
    const double seconds = SecondsFor([&] { result = vaultix_write(text.c_str()); });
    EXPECT_EQ(result, -2);
    EXPECT_LT(seconds, kAtOnceSeconds);
    const auto commands = unlocker.ReceivedCommands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[3], "AT+IWRITELOCK=1,PULLED2,0,1,");
    EXPECT_EQ(vaultix_read_config(0), -2);
}

TEST_F(PulledCableTest, APullInTheMiddleOfAReplyEndsTheReadWithThePartialText) {
    unlocker_sim::Options options = DefaultOptions();
    options.groups = unlocker_sim::SampleGroups(1, 200);
    // The probe's 19-byte reply, then 1,000 bytes of the record reply.
    options.faults.hangUpAfterBytes = 19 + 1000;
    AddUnlocker(0, options);
    ConnectQuietly();

    static char buffer[262144];
    int result = 0;
    const double seconds =
        SecondsFor([&] { result = vaultix_read_by_group_ext(1, buffer, sizeof buffer); });
    EXPECT_EQ(result, -1); // the command went out; the reply was cut
    EXPECT_LT(seconds, kAtOnceSeconds);
    EXPECT_EQ(std::string(buffer).size(), 1000u);
    EXPECT_EQ(vaultix_read_group(buffer, sizeof buffer), -2);
}
