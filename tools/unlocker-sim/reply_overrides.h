// Raw replies that tests put in place of the store's answer to commands
// beginning with a given prefix.
#pragma once

#include <map>
#include <string>

namespace unlocker_sim {

class ReplyOverrides {
public:
    // Setting the same prefix again replaces its reply.
    void Set(const std::string& commandPrefix, const std::string& rawReply) {
        m_replies[commandPrefix] = rawReply;
    }
    void Clear() { m_replies.clear(); }

    // The reply for `command` (the longest matching prefix wins), or nullptr.
    const std::string* Find(const std::string& command) const;

private:
    std::map<std::string, std::string> m_replies;
};

} // namespace unlocker_sim
