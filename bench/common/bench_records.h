// The records both exchange benchmarks move, so that the Linux library and
// the Windows DLL are measured on the same bytes. Standard C++ only: the
// Windows side is cross-built.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// A reply of lock lines of about `bytes` bytes, "OK\r\n" included.
inline std::string LockReply(std::size_t bytes) {
    std::string reply;
    int n = 0;
    const std::string tail = ",M,1,0123456789ABCDEF0123456789ABCDEF,2024-05-01 10:00:00,1\r\n";
    for (;;) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "1,%016d", n++);
        if (reply.size() + std::strlen(barcode) + tail.size() + 4 > bytes)
            break;
        reply += barcode;
        reply += tail;
    }
    return reply + "OK\r\n";
}

// `count` write lines for group 1, each ended by LF.
inline std::string WriteLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "1,%016d,0,1,0123456789ABCDEF0123456789ABCDEF\n", i);
        text += line;
    }
    return text;
}
