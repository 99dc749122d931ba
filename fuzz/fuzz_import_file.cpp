// Invariants of the import file (records/record_file.h) and the record rule
// (records/validation.h), for any bytes and any current group: no crash;
// every line is either a row or a skipped line, in file order; the errors of
// CheckRecord are of the known fields and problems, barcode first, each with
// its text; and the export of the valid rows, imported again, gives the same
// rows (barcode, lock state, authorization code, group).
#include "fuzz/fuzz_check.h"
#include "records/lock_record.h"
#include "records/record_file.h"
#include "records/validation.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

bool IsKnownError(const records::FieldError& error) {
    using records::FieldProblem;
    using records::RecordField;
    if (error.field == RecordField::LockState)
        return error.problem == FieldProblem::UnknownValue;
    switch (error.problem) {
    case FieldProblem::Unrepresentable:
    case FieldProblem::LineBreak:
    case FieldProblem::NulByte:
    case FieldProblem::WrongLength:
        return true;
    case FieldProblem::Comma: // an authorization code keeps its commas
        return error.field == RecordField::Barcode;
    case FieldProblem::UnknownValue: // lock states only
        return false;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::optional<int> currentGroup;
    if (input.ConsumeBool())
        currentGroup = input.ConsumeIntegral<int>();
    const std::string fileBytes = input.ConsumeRemainingBytesAsString();

    const records::ImportResult imported = records::ParseImportText(fileBytes, currentGroup);
    std::vector<records::LockRecord> valid;
    std::size_t previousLine = 0;
    for (const records::ImportRow& row : imported.rows) {
        FUZZ_CHECK(row.lineNumber > previousLine);
        previousLine = row.lineNumber;
        FUZZ_CHECK(row.record.group == records::CurrentGroupText(currentGroup));
        // A state other than empty, 0 or 1 stays as written, and is an error.
        const bool knownState = row.record.lockState == records::LockedText() ||
                                row.record.lockState == records::UnlockedText();

        const auto errors = records::CheckRecord(row.record);
        int lastField = 0;
        bool stateError = false;
        for (const records::FieldError& error : errors) {
            FUZZ_CHECK(IsKnownError(error));
            FUZZ_CHECK(!records::FieldErrorText(error).empty());
            // Barcode errors first, then the code's, then the state's.
            FUZZ_CHECK(static_cast<int>(error.field) >= lastField);
            lastField = static_cast<int>(error.field);
            stateError = stateError || error.field == records::RecordField::LockState;
        }
        FUZZ_CHECK(stateError == !knownState);
        if (errors.empty()) {
            FUZZ_CHECK(row.record.barcode.size() == records::kBarcodeLength);
            FUZZ_CHECK(row.record.authCode.empty() ||
                       row.record.authCode.size() == records::kAuthCodeLength);
            valid.push_back(row.record);
        }
    }

    const records::ImportResult again =
        records::ParseImportText(records::ExportText(valid), currentGroup);
    FUZZ_CHECK(again.skippedLines.empty());
    FUZZ_CHECK(again.rows.size() == valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const records::LockRecord& before = valid[i];
        const records::LockRecord& after = again.rows[i].record;
        FUZZ_CHECK(after.barcode == before.barcode);
        FUZZ_CHECK(after.lockState == before.lockState);
        FUZZ_CHECK(after.authCode == before.authCode);
        FUZZ_CHECK(after.group == before.group);
        FUZZ_CHECK(records::IsValidRecord(after));
    }
    return 0;
}
