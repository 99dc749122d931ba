// The record file that the import reads and the export writes: one record a
// line, five comma-separated fields (the WriteLine of write_text.h), code page
// 936 bytes, no header, no quoting. Whole file bytes in or out; the caller
// reads and writes the file in binary mode.
#pragma once

#include "records/lock_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct ImportRow {
    std::size_t lineNumber; // 1-based line in the file, for error reports
    LockRecord record;
};

struct ImportResult {
    std::vector<ImportRow> rows;
    std::vector<std::size_t> skippedLines; // lines with fewer than four commas
};

// Every CR and every LF ends a line; empty lines vanish. A line needs at least
// four commas, else it is skipped (its number goes to skippedLines); f5 runs
// to the end of the line, further commas included; nothing is trimmed or
// unquoted. The n-th kept line (from 0) becomes row number n + 1 with group =
// CurrentGroupText(currentGroup) (f1 is ignored), barcode = f2, model "-" (f3
// is ignored), the lock state text of f4, authorization code = f5, collection
// time and method empty. Validation is the caller's (validation.h).
ImportResult ParseImportText(std::string_view fileBytes, std::optional<int> currentGroup);

// Why a skipped line was skipped (UTF-8), as quillon-cli's check says it.
inline constexpr char kShortLineReason[] = "字段不足：记录行须有五个以逗号分隔的字段";
// "导入文件中有 2 行无法识别，未导入：第 3, 7 行（字段不足：…）" (UTF-8) for the
// skipped lines of an import; the first ten are named.
std::string SkippedLinesText(const std::vector<std::size_t>& lines);

// One export line: WriteLine(record) followed by CR LF on every platform.
std::string ExportLine(const LockRecord& record);
// The whole export file: every record's ExportLine, in order; empty for none.
std::string ExportText(const std::vector<LockRecord>& records);

} // namespace records
