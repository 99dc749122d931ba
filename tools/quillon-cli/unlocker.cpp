#include "tools/quillon-cli/unlocker.h"

#include "linklib/vaultix.h"

#include <cstdlib>
#include <vector>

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

std::optional<int> BatteryPercent(const std::string& field) {
    const long value = std::strtol(field.c_str(), nullptr, 10);
    if (value < 0 || value > 100)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string BatteryText(const std::string& field) {
    const std::optional<int> percent = BatteryPercent(field);
    return percent ? std::to_string(*percent) + "%" : "---";
}

namespace {

template <typename Read> int ReadInto(int size, std::string& reply, Read read) {
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    const int result = read(buffer.data(), size);
    reply = result >= 0 ? std::string(buffer.data()) : std::string();
    return result;
}

} // namespace

int ReadGroupList(std::string& reply) {
    return ReadInto(kGroupReplySize, reply,
                    [](char* buffer, int size) { return vaultix_read_group(buffer, size); });
}

int ReadGroupRecords(int group, std::string& reply) {
    return ReadInto(kLockReplySize, reply, [group](char* buffer, int size) {
        return vaultix_read_by_group_ext(group, buffer, size);
    });
}

} // namespace cli
