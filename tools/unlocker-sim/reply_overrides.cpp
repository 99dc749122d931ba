/*
 * Looks up test overrides by the longest stored prefix of a command.
 */
#include "tools/unlocker-sim/reply_overrides.h"

namespace unlocker_sim {

const std::string* ReplyOverrides::Find(const std::string& command) const {
    const std::string* found = nullptr;
    size_t longest = 0;
    for (const auto& [prefix, raw] : m_replies) {
        // With "AT+I" and "AT+IREAD" set, "AT+IREADLOCK2" gets the second one's reply; an empty
        // prefix matches any command.
        if (command.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() > longest)) {
            found = &raw;
            longest = prefix.size();
        }
    }
    return found;
}

} // namespace unlocker_sim
