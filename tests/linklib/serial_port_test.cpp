// SerialPort on its own: opening, exclusive use and closing, and which
// device a port number stands for.
#include "linklib/posix_port_table.h"
#include "linklib/serial_port.h"
#include "tests/linklib/sim_fixture.h"

#include <cstdlib>

using SerialPortTest = SimulatedPorts;

TEST_F(SerialPortTest, OpenCloseAndExclusiveUse) {
    AddUnlocker(5);
    SerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), -1);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.PortNumber(), -1);

    ASSERT_EQ(port.Open(5, 115200, 'N', 8, 1, 9), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), 5);

    // A second holder is refused while the first keeps the port.
    SerialPort other;
    EXPECT_EQ(other.Open(5, 115200, 'N', 8, 1, 9), 0);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.PortNumber(), 5);

    // Opening a missing port closes the open one first.
    EXPECT_EQ(port.Open(6, 115200, 'N', 8, 1, 9), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), 6);
    EXPECT_EQ(other.Open(5, 115200, 'N', 8, 1, 9), 1);

    EXPECT_EQ(other.Close(), 0);
    EXPECT_EQ(other.Close(), 0);
    EXPECT_EQ(other.PortNumber(), -1);
}

TEST_F(SerialPortTest, WriteAndReadMoveBytes) {
    auto& unlocker = AddUnlocker(0);
    SerialPort port;
    ASSERT_EQ(port.Open(0, 115200, 'N', 8, 1, 9), 1);
    EXPECT_EQ(port.Write("", 0), 0);
    EXPECT_EQ(port.Write(nullptr, 0), 0);
    EXPECT_EQ(unlocker.ReceivedBytes(), "");
    EXPECT_EQ(port.Write("AT+IBATTERY\r\n", 0), 13); // length taken from the text
    char reply[64] = {};
    int got = 0;
    for (int i = 0; i < 100 && got < 19; ++i)
        got += port.Read(reply + got, 19 - got, 50);
    EXPECT_EQ(std::string(reply, got), "+IBATTERY: 85\r\nOK\r\n");
    EXPECT_EQ(port.Read(reply, 0, 10), 0);
    // Nothing more is coming: the read gives up after its limit.
    EXPECT_EQ(port.Read(reply, sizeof reply, 30), 0);
}

TEST(PortTableTest, PortNumbersMapToDevices) {
    unsetenv("VAULTIX_PORT_DIR");
    EXPECT_EQ(PosixPortPath(0), "/dev/ttyACM0");
    EXPECT_EQ(PosixPortPath(15), "/dev/ttyACM15");
    EXPECT_EQ(PosixPortPath(16), "/dev/ttyUSB0");
    EXPECT_EQ(PosixPortPath(31), "/dev/ttyUSB15");
    EXPECT_EQ(PosixPortPath(32), "/dev/ttyS0");
    EXPECT_EQ(PosixPortPath(63), "/dev/ttyS31");
    EXPECT_EQ(PosixPortPath(64), "");
    EXPECT_EQ(PosixPortPath(-1), "");
    setenv("VAULTIX_PORT_DIR", "/tmp/ports", 1);
    EXPECT_EQ(PosixPortPath(7), "/tmp/ports/COM7");
    EXPECT_EQ(PosixPortPath(12), "/tmp/ports/COM12");
    unsetenv("VAULTIX_PORT_DIR");
}
