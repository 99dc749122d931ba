// One command/reply exchange with the unlocker.
#pragma once

#include <cstdint>

class SerialPort;

// The time rules of one exchange. The reply must end within `limitMs` of the
// start of the wait, unless the unlocker is still sending then: a byte came
// within `quietGapMs`. A device cannot see the PC give up, so it sends the
// rest of its reply whatever the PC does; what happens to that rest depends
// on the kind of exchange:
//   - a long read keeps collecting it for as long as bytes keep coming (its
//     reply may be hundreds of kilobytes on a slow link);
//   - a short exchange reads it and throws it away.
// Either way the exchange ends at the latest `capMs` after its start, and a
// line that stays quiet for `quietGapMs` after the limit ends it at once.
struct ExchangeTiming {
    std::uint32_t limitMs;
    std::uint32_t quietGapMs;
    std::uint32_t capMs;
    bool collectAfterLimit;
};

// The short commands (3 s): their replies come in one burst, so 200 ms of
// quiet means the unlocker has stopped; at most 3 s more to read what it
// still sends.
inline constexpr ExchangeTiming kShortExchange{3000, 200, 6000, false};
// The long reads (15 s): a group of thousands of records over a serial
// adapter at 115200 baud takes longer than 15 s; it may go on for up to five
// minutes (3.4 MB at that rate) while bytes keep coming, and 3 s of quiet
// ends it. A silent unlocker still fails at 15 s.
inline constexpr ExchangeTiming kLongRead{15000, 3000, 300000, true};

// Sends `command` and collects the reply into `reply` (size `replySize`,
// NUL-terminated afterwards, empty when nothing arrived) until the line
// "OK\r\n" arrives. Returns the length of the text before it, or:
//   -1  no such line within the timing, the buffer filled up first, the
//       device went away while the command was out (the port is then closed),
//       or the buffer has no room for a reply (then nothing is sent);
//   -2  no port is open, or the device was found gone before the command
//       went out (the port is then closed).
//
// No exchange leaves its reply behind for the next one: when the reply
// outgrows the buffer, or the limit passes while the unlocker is still
// sending (short exchanges), the rest is read and discarded up to its
// "OK\r\n" line (or the quiet gap, or the cap) before -1 is returned. The
// buffer keeps the first replySize - 1 bytes, NUL-terminated.
//
// "OK\r\n" ends the reply only at its start or right after a LF, so a record
// line that merely ends in the letters OK does not cut the reply short, and
// NUL bytes inside a reply do not hide the terminator.
int at_exchange(SerialPort& port, const char* command, char* reply, int replySize,
                const ExchangeTiming& timing);
