// The command set on its own: a command line in, reply bytes out, with the
// clock fixed, so that the lines a write makes are known to the byte.
#include "tools/unlocker-sim/command_set.h"

#include <gtest/gtest.h>

using namespace unlocker_sim;

TEST(CommandSet, AnswersEachCommandLineWithTheseBytes) {
    Options unlocker;
    unlocker.groups.push_back(Group{2, "2b", "2024-01-01 00:00:00", {}});
    std::int64_t lastSync = 0;
    const std::string now = "2025-02-03 04:05:06";
    const std::string label5 = "5" + unlocker.labelSuffix;
    // In order: each runs on the store the ones before it left.
    const std::pair<const char*, std::string> steps[] = {
        {"AT+IWRITELOCK=5,BC1,M,1,", "OK\r\n"},
        {"AT+IWRITELOCK=5,BC2,M,0,0123456789ABCDEF0123456789ABCDEF", "OK\r\n"},
        {"AT+IWRITELOCK=5,BC3,M,1,X\rY", "ERROR\r\n"}, // a CR inside: stored nowhere
        {"AT+IWRITELOCK=2147483648,BC4,M,1,", "ERROR\r\n"},
        {"AT+IREADGROUP", "2,2b,2024-01-01 00:00:00\r\n5," + label5 + "," + now + "\r\nOK\r\n"},
        {"AT+IREADLOCK2=5", "5,BC1,M,1,," + now +
                                ",3\r\n5,BC2,M,0,0123456789ABCDEF0123456789ABCDEF," + now +
                                ",3\r\nOK\r\n"},
        {"AT+IREADLOCK=5", "5,BC1,1,\r\n5,BC2,0,0123456789ABCDEF0123456789ABCDEF\r\nOK\r\n"},
        {"AT+IREADLOCK2=2", "OK\r\n"},
        {"AT+IREADLOCK2=-2147483649", "ERROR\r\n"},
        {"AT+IFLUSHGROUP=5", "OK\r\n"},
        {"AT+IREADLOCK2=ALL", "OK\r\n"},
        {"AT+IDELETEGROUP=2", "OK\r\n"},
        {"AT+IREADGROUP", "5," + label5 + "," + now + "\r\nOK\r\n"},
        {"AT+ISYNCTIME=-1", "OK\r\n"},
        {"AT+IFLUSHLOCK", "OK\r\n"},
        {"AT+IREADGROUP", "OK\r\n"},
    };
    for (const auto& [command, reply] : steps) {
        EXPECT_EQ(ExecuteCommand(command, unlocker, lastSync, now), reply) << command;
    }
    EXPECT_EQ(lastSync, -1);
    EXPECT_EQ(CommandOf(std::string("\n\0zzAT+IBATTERY", 15)), "AT+IBATTERY");
}
