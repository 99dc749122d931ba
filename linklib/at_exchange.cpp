#include "linklib/at_exchange.h"

#include "linklib/serial_port.h"
#include "linklib/tick.h"
#include "linklib/vaultix.h"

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
        return VAULTIX_NO_PORT;
    if (reply == nullptr || replySize <= 0)
        return VAULTIX_NO_REPLY;
    reply[0] = '\0';
    // No room for a reply: refused before sending, or the unlocker's answer
    // would arrive after this exchange and be taken for the next one's.
    const int usable = replySize - 1;
    if (usable <= 0)
        return VAULTIX_NO_REPLY;
    port.Purge();
    // A failed write is not looked at by itself: a reply may still come. A
    // device that is gone will not answer, so the wait is skipped then.
    port.Write(command, static_cast<int>(std::strlen(command)));
    if (port.IsDeviceGone())
        return VAULTIX_NO_REPLY;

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
        if (port.IsDeviceGone())
            return VAULTIX_NO_REPLY;
        if (TickLimitPassed(start, timeLimitMs))
            return VAULTIX_NO_REPLY;
        if (collected >= usable)
            return VAULTIX_NO_REPLY;
    }
}
