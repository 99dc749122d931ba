#include "records/record_file.h"

#include "records/text_lines.h"
#include "records/write_text.h"

namespace records {

namespace {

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
        record.barcode = f[1];
        record.model = DashText();
        record.lockState = LockStateText(f[3]);
        record.authCode = f[4];
        result.rows.push_back({line.number, std::move(record)});
    }
    return result;
}

std::string ExportLine(const LockRecord& record) {
    return WriteLine(record) + "\r\n";
}

std::string ExportText(const std::vector<LockRecord>& records) {
    std::string text;
    for (const LockRecord& record : records)
        text += ExportLine(record);
    return text;
}

} // namespace records
