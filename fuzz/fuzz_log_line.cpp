// Invariants of the log view's reading of log.txt (oplog/log_line.h), for any
// bytes: no crash; every level is within 0..3; no field holds a LF; the rows
// of the whole text are those of its lines one by one.
#include "fuzz/fuzz_check.h"
#include "oplog/log_line.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);

    const auto rows = ParseLogText(contents);
    std::size_t next = 0;
    for (std::string_view line : SplitLogLines(contents)) {
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        const auto row = ParseLogLine(line);
        if (!row)
            continue;
        FUZZ_CHECK(next < rows.size());
        FUZZ_CHECK(rows[next].level == row->level);
        FUZZ_CHECK(rows[next].time == row->time && rows[next].message == row->message);
        ++next;
    }
    FUZZ_CHECK(next == rows.size());
    for (const LogRow& row : rows) {
        FUZZ_CHECK(row.level >= 0 && row.level < kLogLevelCount);
        FUZZ_CHECK(LogLevelColor(row.level + kLogLevelCount) == LogLevelColor(kLogLevelOther));
    }
    const int level = ParseLogLevel(contents);
    FUZZ_CHECK(level >= 0 && level < kLogLevelCount);
    return 0;
}
