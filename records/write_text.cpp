/*
 * Builds the comma-joined write line for each record and concatenates them for a batch write;
 * field bytes are copied as they are, unescaped.
 */
#include "records/write_text.h"

namespace records {

std::string WriteLine(const LockRecord& record) {
    std::string line;
    line.reserve(record.group.size() + record.barcode.size() + record.authCode.size() + 6);
    line += record.group;
    line += ',';
    line += record.barcode;
    line += ",0,"; // field 3 is always the character 0
    line += LockStateCode(record.lockState);
    line += ',';
    line += record.authCode;
    return line;
}

std::string WriteText(const std::vector<LockRecord>& records) {
    std::string text;
    for (const LockRecord& record : records) {
        text += WriteLine(record);
        // Every line, the last included, ends with LF.
        text += '\n';
    }
    return text;
}

} // namespace records
