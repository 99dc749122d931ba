// The record rule: a 16-byte barcode, an authorization code that is empty
// or 32 bytes (lengths in code page 936 bytes), and a lock state that is one
// of the two texts (an import line's state other than empty, 0 or 1 stays as
// it was written and fails here, instead of going out as "unlocked"). Besides, neither may hold a
// byte that would move or cut the fields of a write line or an export line:
// CR, LF or NUL in either, a comma in the barcode (an authorization code is
// the last field, so its commas stay in it).
#pragma once

#include "records/lock_record.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace records {

enum class RecordField { Barcode, AuthCode, LockState };

enum class FieldProblem {
    Unrepresentable, // the cell's text has a character code page 936 cannot hold
    LineBreak,       // holds CR or LF
    NulByte,         // holds a NUL byte
    Comma,           // holds a comma (barcode only)
    WrongLength,     // barcode not 16 bytes; authorization code not 0 or 32 bytes
    UnknownValue,    // a lock state that is neither 未解锁 nor 已解锁
};

struct FieldError {
    RecordField field;
    FieldProblem problem;
    std::size_t length; // the field's length in bytes (0 for Unrepresentable)

    bool operator==(const FieldError&) const = default;
};

constexpr std::size_t kBarcodeLength = 16;
constexpr std::size_t kAuthCodeLength = 32;

// Which cells the caller (the GUI) could not convert to code page 936. Such a
// field gets the one error Unrepresentable and no other check, since its
// bytes mean nothing.
struct Unrepresentable {
    bool barcode = false;
    bool authCode = false;
};

// Every error of the two fields, barcode first; in each field in the order of
// FieldProblem. Empty: the record is valid.
std::vector<FieldError> CheckRecord(std::string_view barcode, std::string_view authCode,
                                    Unrepresentable unrepresentable = {});
// Barcode, authorization code and lock state.
std::vector<FieldError> CheckRecord(const LockRecord& record, Unrepresentable unrepresentable = {});
// Adds the lock state's error, if any, to `errors`.
void CheckLockState(std::string_view stateText, std::vector<FieldError>& errors);

bool IsValidRecord(std::string_view barcode, std::string_view authCode,
                   Unrepresentable unrepresentable = {});
bool IsValidRecord(const LockRecord& record, Unrepresentable unrepresentable = {});

// A short Chinese text for a tool-tip, code page 936, e.g.
// "条码须为16字节，现为15字节".
std::string FieldErrorText(const FieldError& error);
// All errors' texts joined by "；" (empty for no errors).
std::string FieldErrorsText(const std::vector<FieldError>& errors);

// "有 %d 个电子锁的信息有误！" with the count of invalid records.
std::string InvalidCountText(int count);

} // namespace records
