/*
 * Turns port numbers into device file paths, from VAULTIX_PORT_DIR or a fixed table, and turns
 * paths back into numbers by search.
 */
#include "linklib/posix_port_table.h"

#include <cstdlib>

std::string PosixPortPath(int port) {
    if (port < 0)
        return {};
    if (const char* dir = std::getenv("VAULTIX_PORT_DIR"); dir != nullptr && *dir != '\0')
        return std::string(dir) + "/COM" + std::to_string(port);
    if (port < 16)
        return "/dev/ttyACM" + std::to_string(port);
    if (port < 32)
        return "/dev/ttyUSB" + std::to_string(port - 16);
    if (port < 64)
        return "/dev/ttyS" + std::to_string(port - 32);
    return {};
}

int PosixPortNumber(const std::string& path) {
    // Rebuilds each path, so the search follows the directory override too; "/dev/ttyUSB2" gives
    // 18 only when no override is set.
    for (int port = 0; port <= kLastPortNumber; ++port) {
        if (PosixPortPath(port) == path)
            return port;
    }
    return -1;
}
