/*
 * Wraps the vaultix library for one command. The session's constructor and destructor pair
 * vaultix_init with vaultix_cleanup. Connect fills the port and battery buffers through
 * vaultix_connect_ext, and ConnectFailedText builds the message shown when that fails.
 */
#include "tools/quillon-cli/unlocker.h"

#include "presence/port_watcher.h"
#include "linklib/vaultix.h"
#include "transfer/operator_texts.h"

namespace cli {

UnlockerSession::UnlockerSession() {
    vaultix_init();
}

UnlockerSession::~UnlockerSession() {
    vaultix_cleanup();
}

std::optional<Connection> UnlockerSession::Connect(bool syncTime) {
    // Larger than the library needs (6 and 5 bytes), as the program gives.
    char port[16] = {};
    char battery[8] = {};
    if (vaultix_connect_ext(port, battery, syncTime ? 1 : 0) != VAULTIX_OK)
        return std::nullopt;
    return Connection{port, battery};
}

std::string ConnectFailedText() {
    // The base text comes first, then one more line for each problem PortOpenProblems reports;
    // with none, the base text is returned as it is.
    std::string text = transfer::kConnectFailedText;
    for (const std::string& problem : PortOpenProblems())
        text += "\n" + problem;
    return text;
}

} // namespace cli
