// Lock lines of group 1 as a real unlocker sends them for a big group: 138
// bytes each (a long model name, a 32-byte code), so that 4,000 of them are
// a 552 KB reply, more than twice the program's first 262,144-byte buffer.
#pragma once

#include <cstdio>
#include <string>

namespace test_lines {

inline std::string LongLockLines(int records) {
    std::string text;
    for (int i = 0; i < records; ++i) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "1,BAR%013d,KFR-72LW/(72556)FNhAa-A2(WCCN)/OUTDOOR-UNIT-SERIES-2024-A1B2,1,"
                      "5DE182633F830ADE0482F3D749BC%04d,2024-05-06 09:24:00,1\r\n",
                      i, i % 10000);
        text += line;
    }
    return text;
}

} // namespace test_lines
