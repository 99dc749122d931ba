// The pseudo terminal the simulator serves and the symbolic link that names
// it where the client looks (for example $VAULTIX_PORT_DIR/COM3).
#pragma once

#include <string>

namespace unlocker_sim {

struct Pty {
    int masterFd = -1; // packet mode (TIOCPKT), non-blocking
    int slaveFd = -1;  // our own hold on the slave
    std::string slavePath;

    void Close();
};

// Opens a pseudo terminal in raw mode at 115200 baud. The simulator keeps a
// slave descriptor of its own open, so that the master never reads EIO while
// no client has the port open; packet mode tells it when the client purges
// its queues (tcflush). False and *error on failure (nothing left open).
bool OpenPty(Pty& pty, std::string* error);

// Links `link` to `target`; a stale symbolic link there is replaced, anything
// else is left alone (false and *error).
bool MakeLink(const std::string& target, const std::string& link, std::string* error);

// Removes `link` only while it still points at `target`.
void RemoveLinkIfOurs(const std::string& link, const std::string& target);

} // namespace unlocker_sim
