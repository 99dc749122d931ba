// The records both exchange benchmarks move, so that the Linux library and
// the Windows DLL are measured on the same bytes. Standard C++ only: the
// Windows side is cross-built (with the simulator's record-line formatters).
#pragma once

#include "tools/unlocker-sim/record_lines.h"

#include <cstddef>
#include <cstdio>
#include <string>

// A reply of lock lines of group 1 of about `bytes` bytes, "OK\r\n" included.
inline std::string LockReply(std::size_t bytes) {
    unlocker_sim::LockRecord record{
        "", "M", "1", "0123456789ABCDEF0123456789ABCDEF", "2024-05-01 10:00:00", "1"};
    std::string reply;
    for (int n = 0;; ++n) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "%016d", n);
        record.barcode = barcode;
        const std::string line = unlocker_sim::LockLine(1, record);
        if (reply.size() + line.size() + 4 > bytes)
            break;
        reply += line;
    }
    return reply + "OK\r\n";
}

// `count` write lines for group 1, each ended by LF.
inline std::string WriteLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "%016d", i);
        text += unlocker_sim::WriteLine(1, barcode, "1", "0123456789ABCDEF0123456789ABCDEF") + "\n";
    }
    return text;
}
