/*
 * Applies the reply-shaping faults to a reply string: it finds the closing OK once, drops it or
 * puts a NUL before it, and then prefixes the echo and the blank line.
 */
#include "tools/unlocker-sim/faults.h"

namespace unlocker_sim {

std::string ShapeReply(const std::string& rawLine, std::string reply, const Faults& f) {
    const std::string ok = "OK\r\n";
    const bool endsOk =
        reply.size() >= ok.size() && reply.compare(reply.size() - ok.size(), ok.size(), ok) == 0;
    // Without a closing OK, the NUL goes at the very end.
    const size_t okPos = endsOk ? reply.size() - ok.size() : reply.size();
    if (f.missingOk && endsOk) {
        reply.erase(okPos);
    }
    if (f.nulBytes) {
        reply.insert(okPos, 1, '\0');
    }
    std::string head;
    if (f.echo) {
        head = rawLine + "\r\n";
    }
    if (f.blankLine) {
        head += "\r\n";
    }
    return head + reply;
}

} // namespace unlocker_sim
