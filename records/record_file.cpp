/*
 * Turns import file bytes into numbered rows, and records back into export text. Parsing splits
 * lines and fields with text_lines.h and builds each row from the kept fields; export repeats
 * WriteLine with CR LF per record. SkippedLinesText words the report for the lines the parse
 * skipped.
 */
#include "records/record_file.h"

#include "records/text_lines.h"
#include "records/write_text.h"

namespace records {

namespace {

// Five fields: SplitFields refuses lines with fewer.
constexpr std::size_t kFileLineFields = 5;

} // namespace

ImportResult ParseImportText(std::string_view fileBytes, std::optional<int> currentGroup) {
    const std::string groupText = CurrentGroupText(currentGroup);
    ImportResult result;
    for (const TextLine& line : SplitLines(fileBytes)) {
        const auto fields = SplitFields(line.text, kFileLineFields);
        if (!fields) {
            result.skippedLines.push_back(line.number);
            continue;
        }
        const auto& f = *fields;
        LockRecord record;
        record.rowNumber = RowNumberText(result.rows.size());
        record.group = groupText;
        // Fields are 0-based: f[1] is the barcode, f[0] and f[2] are not used.
        record.barcode = f[1];
        record.model = DashText();
        // 1 (or nothing) is 未解锁 and 0 is 已解锁; anything else stays as
        // written, so that validation shows it instead of sending "unlocked".
        const bool knownState = f[3].empty() || f[3] == "0" || f[3] == "1";
        // Known codes become the fixed state texts; an unknown code stays as written.
        record.lockState = knownState ? LockStateText(f[3]) : std::string(f[3]);
        record.authCode = f[4];
        result.rows.push_back({line.number, std::move(record)});
    }
    return result;
}

std::string SkippedLinesText(const std::vector<std::size_t>& lines) {
    constexpr std::size_t kNamed = 10;
    std::string numbers;
    // Twelve skipped lines name the first ten, then the marker below shows more exist.
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i)
        numbers += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > kNamed)
        numbers += " 等";
    return "导入文件中有 " + std::to_string(lines.size()) + " 行无法识别，未导入：第 " + numbers +
           " 行（" + kShortLineReason + "）";
}

std::string ExportLine(const LockRecord& record) {
    // CR LF is appended here, not taken from the platform.
    return WriteLine(record) + "\r\n";
}

std::string ExportText(const std::vector<LockRecord>& records) {
    std::string text;
    for (const LockRecord& record : records)
        text += ExportLine(record);
    return text;
}

} // namespace records
