// The unlocker as the commands use it: connecting the way the program does,
// and the reply buffers sized as the program sizes them.
#pragma once

#include <optional>
#include <string>

namespace cli {

// The reply buffers of the program: the group list and one group's records.
constexpr int kGroupReplySize = 131072;
constexpr int kLockReplySize = 262144;

// The program's texts for the outcomes of a connect and of a read.
inline constexpr const char* kConnectFailedText = "连接解锁器失败，请检查USB线是否接好！";
inline constexpr const char* kReadFailedText = "读取失败!";

struct Connection {
    std::string port;    // "COM3"
    std::string battery; // the unlocker's battery field as sent, e.g. "85"
};

// Opens the library for one command and closes the port again at its end.
class UnlockerSession {
public:
    UnlockerSession();
    ~UnlockerSession();
    UnlockerSession(const UnlockerSession&) = delete;
    UnlockerSession& operator=(const UnlockerSession&) = delete;

    // The port search of the library; `syncTime` as vaultix_connect_ext
    // takes it (the program connects with the clock synchronisation on).
    // std::nullopt when no unlocker answered.
    std::optional<Connection> Connect(bool syncTime = true);
};

// The battery as the program shows it: "%d%%" of the field read as a signed
// decimal number (no digits: 0) when it lies from 0 to 100, else "---".
std::string BatteryText(const std::string& field);
// The field's value when it is a number from 0 to 100.
std::optional<int> BatteryPercent(const std::string& field);

// Reads with the program's buffer sizes; the result is the library's, and
// `reply` holds the text on success.
int ReadGroupList(std::string& reply);
int ReadGroupRecords(int group, std::string& reply);

} // namespace cli
