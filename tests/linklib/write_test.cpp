// Writing records: how a text of write lines is split into single-record
// writes, which lines count as accepted, and which are refused.
#include "tests/linklib/sim_fixture.h"

#include <string>
#include <vector>

using WriteTest = SimulatedPorts;

namespace {

std::vector<std::string> WrittenLines(const unlocker_sim::Simulator& unlocker) {
    std::vector<std::string> lines;
    const std::string head = "AT+IWRITELOCK=";
    for (const auto& command : unlocker.ReceivedCommands())
        if (command.rfind(head, 0) == 0)
            lines.push_back(command.substr(head.size()));
    return lines;
}

} // namespace

TEST_F(WriteTest, SplitsAtCrLfAndCrLfAndCountsAcceptedLines) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();

    EXPECT_EQ(vaultix_write("1,A,0,1,\n1,B,0,0,X\n1,C,0,1,\n"), 3);
    EXPECT_EQ(WrittenLines(unlocker),
              (std::vector<std::string>{"1,A,0,1,", "1,B,0,0,X", "1,C,0,1,"}));

    unlocker.ClearReceived();
    EXPECT_EQ(vaultix_write("\r\n\r\n2,D,0,1,\r\n\r2,E,0,1,\r2,F,0,1,"), 3);
    EXPECT_EQ(WrittenLines(unlocker),
              (std::vector<std::string>{"2,D,0,1,", "2,E,0,1,", "2,F,0,1,"}));

    // With a CR further on, the LF-ended lines before it go out as one line,
    // LF characters included (which the unlocker refuses as malformed).
    unlocker.ClearReceived();
    EXPECT_EQ(vaultix_write("3,G,0,1,\n3,H,0,1,\r3,I,0,1,\n"), 1);
    const auto lines = WrittenLines(unlocker);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "3,I,0,1,");
    EXPECT_EQ(unlocker.ReceivedBytes().find("AT+IWRITELOCK=3,G,0,1,\n3,H,0,1,\r\n"), 0u);

    // Nothing to write: nothing sent.
    unlocker.ClearReceived();
    EXPECT_EQ(vaultix_write(""), 0);
    EXPECT_EQ(vaultix_write("\r\n\n\r"), 0);
    EXPECT_EQ(vaultix_write(nullptr), 0);
    EXPECT_EQ(unlocker.ReceivedBytes(), "");

    // The records landed in the unlocker's group.
    const auto groups = unlocker.Groups();
    bool found = false;
    for (const auto& group : groups)
        for (const auto& record : group.records)
            found = found || (group.number == 2 && record.barcode == "E");
    EXPECT_TRUE(found);
}

TEST_F(WriteTest, OnlyABareOkCountsAsAccepted) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();
    const std::string refusal = "+IWRITELOCK: FULL\r\n";
    unlocker.SetReplyOverride("AT+IWRITELOCK=1,B,", refusal + "OK\r\n");
    EXPECT_EQ(vaultix_write("1,A,0,1,\n1,B,0,1,\n1,C,0,1,\n"), 2);
    EXPECT_EQ(WrittenLines(unlocker).size(), 3u);
    EXPECT_EQ(vaultix_write_one_lock("1,B,0,1,"), static_cast<int>(refusal.size()));
    EXPECT_EQ(vaultix_write_one_lock("1,Z,0,1,"), 0);

    unlocker_sim::Faults refusing;
    refusing.refuseWrites = true;
    unlocker.SetFaults(refusing);
    // Every line answered, none accepted: still not a failure.
    EXPECT_EQ(vaultix_write("1,A,0,1,\n1,C,0,1,\n"), 0);
}

TEST_F(WriteTest, OverlongLinesAreRefusedAndNeverTruncated) {
    auto& unlocker = AddUnlocker(0);
    ConnectQuietly();

    // 1007 bytes is the longest line that fits the command with its CR LF.
    const std::string longest = "1,A,0,1," + std::string(1007 - 8, 'F');
    EXPECT_EQ(vaultix_write_one_lock(longest.c_str()), 0);
    EXPECT_EQ(WrittenLines(unlocker).back(), longest);

    for (const std::size_t length : {1008u, 1023u, 1024u, 5000u}) {
        unlocker.ClearReceived();
        const std::string tooLong = "1,B,0,1," + std::string(length - 8, 'E');
        EXPECT_EQ(vaultix_write_one_lock(tooLong.c_str()), -1) << length;
        // The lines before the long one stay sent; nothing after it goes out.
        const std::string text = "1,C,0,1,\n1,D,0,1,\n" + tooLong + "\n1,E,0,1,\n";
        EXPECT_EQ(vaultix_write(text.c_str()), -1) << length;
        EXPECT_EQ(WrittenLines(unlocker), (std::vector<std::string>{"1,C,0,1,", "1,D,0,1,"}))
            << length;
    }
    EXPECT_EQ(vaultix_write_one_lock(nullptr), -1);
}
