#include "linklib/at_exchange.h"

#include "linklib/serial_port.h"
#include "linklib/tick.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kTerminator[] = "OK\r\n";
constexpr int kTerminatorLength = 4;
// Replies are collected in small reads, as the unlocker trickles them.
constexpr int kReadChunk = 32;

// Looks for the terminator line among the bytes [from, length) of text,
// accepting it only at the start of the reply or right after a LF.
int FindTerminatorLine(const char* text, int from, int length) {
    for (int i = from; i + kTerminatorLength <= length; ++i) {
        if (std::memcmp(text + i, kTerminator, kTerminatorLength) == 0 &&
            (i == 0 || text[i - 1] == '\n'))
            return i;
    }
    return -1;
}

} // namespace

int at_exchange(SerialPort& port, const char* command, char* reply, int replySize,
                std::uint32_t timeLimitMs) {
    if (!port.IsOpen())
        return -2;
    port.Purge();
    port.Write(command, static_cast<int>(std::strlen(command)));
    if (reply == nullptr || replySize <= 0)
        return -1;
    reply[0] = '\0';
    const int usable = replySize - 1;
    if (usable <= 0)
        return -1;

    const std::uint32_t start = TickCountMs();
    int collected = 0;
    for (;;) {
        const int want = std::min(kReadChunk, usable - collected);
        const int got = port.Read(reply + collected, want, 0);
        if (got > 0) {
            // Only the new bytes and the three before them can complete the
            // terminator, so the work stays linear in the reply size.
            const int from = std::max(0, collected - (kTerminatorLength - 1));
            collected += got;
            reply[collected] = '\0';
            const int at = FindTerminatorLine(reply, from, collected);
            if (at >= 0) {
                reply[at] = '\0';
                return at;
            }
        }
        if (TickLimitPassed(start, timeLimitMs))
            return -1;
        if (collected >= usable)
            return -1;
    }
}
