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

// Finds the terminator line in a stream of bytes fed one at a time: "OK\r\n"
// at the start of the reply or right after a LF. The same scan serves the
// bytes kept and the bytes discarded behind a full buffer.
class TerminatorScan {
public:
    // True when `c` completes the terminator line.
    bool Feed(char c) {
        if ((m_matched > 0 || m_lineStart) && c == kTerminator[m_matched]) {
            m_lineStart = false;
            return ++m_matched == kTerminatorLength;
        }
        m_matched = 0;
        m_lineStart = c == '\n';
        return false;
    }

private:
    int m_matched = 0;
    bool m_lineStart = true;
};

// The device behind the port went away: the port is of no more use (and on
// Linux its device name would not be given again while it stays open).
int ClosedBecauseGone(SerialPort& port, int result) {
    port.Close();
    return result;
}

} // namespace

int at_exchange(SerialPort& port, const char* command, char* reply, int replySize,
                const ExchangeTiming& timing) {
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
    // A line that hung up while nobody used it: nothing can go out.
    if (port.CheckDeviceGone())
        return ClosedBecauseGone(port, VAULTIX_NO_PORT);
    port.Purge();
    // A failed write is not looked at by itself: a reply may still come. A
    // device that is gone will not answer, and the command never went out.
    port.Write(command, static_cast<int>(std::strlen(command)));
    if (port.IsDeviceGone())
        return ClosedBecauseGone(port, VAULTIX_NO_PORT);

    const std::uint32_t start = TickCountMs();
    std::uint32_t lastByte = start;
    TerminatorScan scan;
    int collected = 0;
    // Once the reply cannot be kept (the buffer is full, or a short
    // exchange's limit passed mid-reply), the rest is read into `scratch`
    // and dropped, so that it cannot be taken for the next command's answer.
    bool draining = false;
    char scratch[kReadChunk];
    for (;;) {
        char* into = draining ? scratch : reply + collected;
        const int want = draining ? kReadChunk : std::min(kReadChunk, usable - collected);
        const int got = port.Read(into, want, 0);
        if (got > 0) {
            lastByte = TickCountMs();
            for (int i = 0; i < got; ++i) {
                if (!scan.Feed(into[i]))
                    continue;
                if (draining)
                    return VAULTIX_NO_REPLY;
                const int length = collected + i + 1 - kTerminatorLength;
                reply[length] = '\0';
                return length;
            }
            if (!draining) {
                collected += got;
                reply[collected] = '\0';
            }
        }
        if (port.IsDeviceGone())
            return ClosedBecauseGone(port, VAULTIX_NO_REPLY);
        const std::uint32_t elapsed = TicksSince(start);
        const bool quiet = TicksSince(lastByte) > timing.quietGapMs;
        if (elapsed > timing.capMs)
            return VAULTIX_NO_REPLY;
        if (draining) {
            if (quiet)
                return VAULTIX_NO_REPLY;
            continue;
        }
        if (collected >= usable) {
            draining = true;
            continue;
        }
        if (elapsed > timing.limitMs) {
            if (quiet)
                return VAULTIX_NO_REPLY; // silent, or stopped sending in time
            draining = !timing.collectAfterLimit;
        }
    }
}
