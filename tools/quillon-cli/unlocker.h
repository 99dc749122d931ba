// The unlocker as the commands use it: connecting the way the program does.
// Reading, writing and deleting follow the program's rules
// (transfer/transfers.h) over the linked library (transfer::LinkedUnlocker).
#pragma once

#include <optional>
#include <string>

namespace cli {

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

// "连接解锁器失败，请检查USB线是否接好！", and a line for every port that is
// there but cannot be opened (held by another program, no permission).
std::string ConnectFailedText();

} // namespace cli
