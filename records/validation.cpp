/*
 * Checks the barcode and authorization code bytes, and the lock state text, against the record
 * rule, collecting one FieldError per problem, then turns errors into code page 936 tool-tip text.
 * CheckField does the per-field work and CheckRecord strings the fields together, while
 * IsValidRecord is just "no errors". FieldErrorText finds the error's (field, problem) pair in
 * kProblemTexts, so each error the checks can produce needs a row there.
 */
#include "records/validation.h"

#include "text/cp936.h"

namespace records {

namespace {

bool Holds(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

void CheckField(RecordField field, std::string_view value, bool unrepresentable,
                std::vector<FieldError>& errors) {
    // An unconvertible field's bytes are not checked further, so it yields exactly one error, with
    // length 0.
    if (unrepresentable) {
        errors.push_back({field, FieldProblem::Unrepresentable, 0});
        return;
    }
    const std::size_t length = value.size();
    // The checks are not exclusive: a 17-byte barcode holding a comma gives Comma and then
    // WrongLength with length 17.
    if (Holds(value, '\r') || Holds(value, '\n'))
        errors.push_back({field, FieldProblem::LineBreak, length});
    if (Holds(value, '\0'))
        errors.push_back({field, FieldProblem::NulByte, length});
    if (field == RecordField::Barcode && Holds(value, ','))
        errors.push_back({field, FieldProblem::Comma, length});
    // The barcode must be exactly kBarcodeLength bytes, while the authorization code may be empty
    // or exactly kAuthCodeLength, so 15 bytes fails for either.
    const bool lengthOk = field == RecordField::Barcode ? length == kBarcodeLength
                                                        : length == 0 || length == kAuthCodeLength;
    if (!lengthOk)
        errors.push_back({field, FieldProblem::WrongLength, length});
}

// The tool-tip texts, written once: "%s" is the field's name, "%zu" its
// length in bytes.
struct ProblemText {
    RecordField field;
    FieldProblem problem;
    const char* utf8;
};

// Searched linearly by (field, problem); there is no AuthCode Comma row, matching CheckField,
// which reports commas only for the barcode.
constexpr ProblemText kProblemTexts[] = {
    {RecordField::Barcode, FieldProblem::Unrepresentable, "条码含有代码页936无法表示的字符"},
    {RecordField::AuthCode, FieldProblem::Unrepresentable, "授权码含有代码页936无法表示的字符"},
    {RecordField::Barcode, FieldProblem::LineBreak, "条码不能含回车或换行符"},
    {RecordField::AuthCode, FieldProblem::LineBreak, "授权码不能含回车或换行符"},
    {RecordField::Barcode, FieldProblem::NulByte, "条码不能含空字符"},
    {RecordField::AuthCode, FieldProblem::NulByte, "授权码不能含空字符"},
    {RecordField::Barcode, FieldProblem::Comma, "条码不能含逗号"},
    {RecordField::Barcode, FieldProblem::WrongLength, "条码须为16字节，现为%zu字节"},
    {RecordField::AuthCode, FieldProblem::WrongLength, "授权码须为空或32字节，现为%zu字节"},
    {RecordField::LockState, FieldProblem::UnknownValue,
     "锁状态须为未解锁或已解锁（文件中为1或0）"},
};

} // namespace

std::vector<FieldError> CheckRecord(std::string_view barcode, std::string_view authCode,
                                    Unrepresentable unrepresentable) {
    std::vector<FieldError> errors;
    CheckField(RecordField::Barcode, barcode, unrepresentable.barcode, errors);
    CheckField(RecordField::AuthCode, authCode, unrepresentable.authCode, errors);
    return errors;
}

void CheckLockState(std::string_view stateText, std::vector<FieldError>& errors) {
    // An exact byte comparison with the two state texts: an empty text or stray spaces fail, and
    // the text's length is recorded.
    if (stateText != LockedText() && stateText != UnlockedText())
        errors.push_back({RecordField::LockState, FieldProblem::UnknownValue, stateText.size()});
}

std::vector<FieldError> CheckRecord(const LockRecord& record, Unrepresentable unrepresentable) {
    std::vector<FieldError> errors = CheckRecord(record.barcode, record.authCode, unrepresentable);
    CheckLockState(record.lockState, errors);
    return errors;
}

bool IsValidRecord(std::string_view barcode, std::string_view authCode,
                   Unrepresentable unrepresentable) {
    return CheckRecord(barcode, authCode, unrepresentable).empty();
}

bool IsValidRecord(const LockRecord& record, Unrepresentable unrepresentable) {
    return CheckRecord(record, unrepresentable).empty();
}

std::string FieldErrorText(const FieldError& error) {
    for (const ProblemText& entry : kProblemTexts) {
        if (entry.field != error.field || entry.problem != error.problem)
            continue;
        // Copied so that the placeholder replacement leaves the table's literal untouched.
        std::string utf8 = entry.utf8;
        // The one placeholder is filled here, not by printf.
        const std::size_t placeholder = utf8.find("%zu");
        // Only rows holding %zu get the length, so 15 gives "…现为15字节"; the conversion comes after,
        // so the digits go through ToCp936 too.
        if (placeholder != std::string::npos)
            utf8.replace(placeholder, 3, std::to_string(error.length));
        return text::ToCp936(utf8);
    }
    return {}; // a comma in the authorization code is no error
}

std::string FieldErrorsText(const std::vector<FieldError>& errors) {
    static const std::string separator = text::ToCp936("；");
    std::string joined;
    for (const FieldError& error : errors) {
        // The separator goes only between texts, never before the first or after the last.
        if (!joined.empty())
            joined += separator;
        joined += FieldErrorText(error);
    }
    return joined;
}

std::string InvalidCountText(int count) {
    return text::ToCp936("有 " + std::to_string(count) + " 个电子锁的信息有误！");
}

} // namespace records
