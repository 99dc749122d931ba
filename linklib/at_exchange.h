// One command/reply exchange with the unlocker.
#pragma once

#include <cstdint>

class SerialPort;

// Sends `command` and collects the reply into `reply` (size `replySize`,
// NUL-terminated afterwards, empty when nothing arrived) until the line
// "OK\r\n" arrives. Returns the length of the text before it, -1 when it did
// not arrive within `timeLimitMs` (measured from the start of the wait), the
// buffer filled up first, the device went away (unplugged: no waiting then)
// or the buffer has no room for a reply (then nothing is sent), -2 when no
// port is open.
//
// "OK\r\n" ends the reply only at its start or right after a LF, so a record
// line that merely ends in the letters OK does not cut the reply short, and
// NUL bytes inside a reply do not hide the terminator.
int at_exchange(SerialPort& port, const char* command, char* reply, int replySize,
                std::uint32_t timeLimitMs);
