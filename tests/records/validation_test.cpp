// The record rule, the field errors and their texts.
#include "records/validation.h"

#include "cp936.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

const std::string kBarcode = "1234567890ABCDEF";
const std::string kAuth(32, 'F');

} // namespace

// The barcode must be exactly 16 bytes, and the code empty or exactly 32, counted in CP936 bytes.
// So eight two-byte characters pass as a barcode, while seven (14 bytes) fail. Commas are refused
// only in the barcode; CR, LF and NUL are refused in both fields. Barcode errors come first, in
// the order line break, comma, length, then code errors. The number in each error is that field's
// byte length.
TEST(Validation, Rule) {
    using P = FieldProblem;
    constexpr RecordField B = RecordField::Barcode;
    constexpr RecordField A = RecordField::AuthCode;
    const struct {
        const char* name;
        std::string barcode;
        std::string auth;
        std::vector<FieldError> expected;
    } cases[] = {
        {"16-byte barcode, 32-byte code", kBarcode, kAuth, {}},
        {"empty code", kBarcode, "", {}},
        {"eight Chinese characters are 16 bytes", Cp936("八个汉字条码号码"), kAuth, {}},
        {"Chinese code of 32 bytes", kBarcode, Cp936("十六个汉字组成的授权码共三十二字"), {}},
        {"barcode 15", kBarcode.substr(1), "", {{B, P::WrongLength, 15}}},
        {"barcode 17", kBarcode + "0", "", {{B, P::WrongLength, 17}}},
        {"empty barcode", "", "", {{B, P::WrongLength, 0}}},
        {"seven Chinese characters", Cp936("七个汉字条码号"), "", {{B, P::WrongLength, 14}}},
        {"code 1", kBarcode, "a", {{A, P::WrongLength, 1}}},
        {"code 31", kBarcode, kAuth.substr(1), {{A, P::WrongLength, 31}}},
        {"code 33", kBarcode, kAuth + "F", {{A, P::WrongLength, 33}}},
        {"comma in barcode", "123456789,ABCDEF", "", {{B, P::Comma, 16}}},
        {"comma in code is kept", kBarcode, "0123456789,0123456789,0123456789", {}},
        {"CR in barcode", "123456789\rABCDEF", "", {{B, P::LineBreak, 16}}},
        {"LF in barcode", "123456789\nABCDEF", "", {{B, P::LineBreak, 16}}},
        {"CR in code", kBarcode, "0123456789012345678901234567890\r", {{A, P::LineBreak, 32}}},
        {"LF in code", kBarcode, "\n0123456789012345678901234567890", {{A, P::LineBreak, 32}}},
        {"NUL in barcode", std::string("12345678\0ABCDEFG", 16), "", {{B, P::NulByte, 16}}},
        {"NUL in code", kBarcode, std::string(32, '\0'), {{A, P::NulByte, 32}}},
        {"everything wrong in order",
         "1,\r\n",
         "x\r",
         {{B, P::LineBreak, 4},
          {B, P::Comma, 4},
          {B, P::WrongLength, 4},
          {A, P::LineBreak, 2},
          {A, P::WrongLength, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRecord(c.barcode, c.auth), c.expected) << c.name;
        // IsValidRecord is true exactly when CheckRecord finds no errors.
        EXPECT_EQ(IsValidRecord(c.barcode, c.auth), c.expected.empty()) << c.name;
    }
}

TEST(Validation, UnrepresentableFieldGetsOnlyThatError) {
    using P = FieldProblem;
    const std::vector<FieldError> barcodeOnly = {{RecordField::Barcode, P::Unrepresentable, 0}};
    // A field flagged as unrepresentable gets only that error, with length 0. Its other checks are
    // skipped, so a valid barcode and a one-byte "?" give the same list.
    EXPECT_EQ(CheckRecord(kBarcode, kAuth, {.barcode = true}), barcodeOnly);
    EXPECT_EQ(CheckRecord("?", "", {.barcode = true}), barcodeOnly);
    const std::vector<FieldError> both = {{RecordField::Barcode, P::Unrepresentable, 0},
                                          {RecordField::AuthCode, P::Unrepresentable, 0}};
    EXPECT_EQ(CheckRecord(kBarcode, "", {.barcode = true, .authCode = true}), both);
    // A flagged code fails even when empty, although an empty code passes otherwise.
    EXPECT_FALSE(IsValidRecord(kBarcode, "", {.authCode = true}));
}

TEST(Validation, RecordOverloadChecksBarcodeCodeAndLockState) {
    // Valid fields with the locked text pass. The group is not checked, even when it holds a comma
    // and a line break.
    LockRecord record{"1", "", kBarcode, "", LockedText(), kAuth, "", ""};
    EXPECT_TRUE(IsValidRecord(record));
    record.group = "1,2\r\n"; // the group column is the program's own text
    EXPECT_TRUE(IsValidRecord(record));
    record.lockState = UnlockedText();
    EXPECT_TRUE(IsValidRecord(record));
    record.authCode = "short";
    // A short code gives exactly one error.
    EXPECT_EQ(CheckRecord(record).size(), 1u);
    // An import line's state that is neither 0 nor 1 stays as written.
    for (const char* state : {"2", " 1", "01", "x", "\"1\"", ""}) {
        record.lockState = state;
        // Each state here adds a LockState error after the code error, so the state is checked
        // after the code. Only the exact locked and unlocked texts pass.
        ASSERT_EQ(CheckRecord(record).size(), 2u) << state;
        EXPECT_EQ(CheckRecord(record)[1].field, RecordField::LockState) << state;
    }
    EXPECT_EQ(FieldErrorText({RecordField::LockState, FieldProblem::UnknownValue, 1}),
              Cp936("锁状态须为未解锁或已解锁（文件中为1或0）"));
}

TEST(Validation, ErrorTexts) {
    using P = FieldProblem;
    constexpr RecordField B = RecordField::Barcode;
    constexpr RecordField A = RecordField::AuthCode;
    const struct {
        FieldError error;
        const char* expected;
    } cases[] = {
        {{B, P::WrongLength, 15}, "条码须为16字节，现为15字节"},
        {{A, P::WrongLength, 33}, "授权码须为空或32字节，现为33字节"},
        {{B, P::Comma, 16}, "条码不能含逗号"},
        {{B, P::LineBreak, 16}, "条码不能含回车或换行符"},
        {{A, P::LineBreak, 32}, "授权码不能含回车或换行符"},
        {{B, P::NulByte, 16}, "条码不能含空字符"},
        {{A, P::NulByte, 32}, "授权码不能含空字符"},
        {{B, P::Unrepresentable, 0}, "条码含有代码页936无法表示的字符"},
        {{A, P::Unrepresentable, 0}, "授权码含有代码页936无法表示的字符"},
    };
    // Each problem has its own CP936 message, and length messages include the actual byte count.
    for (const auto& c : cases)
        EXPECT_EQ(FieldErrorText(c.error), Cp936(c.expected)) << c.expected;

    EXPECT_EQ(FieldErrorsText({}), "");
    // Messages are joined in error order with a full-width semicolon, and an empty list gives an
    // empty string. "1," yields the comma error before the length error.
    EXPECT_EQ(FieldErrorsText(CheckRecord("1,", "x")),
              Cp936("条码不能含逗号；条码须为16字节，现为2字节；授权码须为空或32字节，现为1字节"));
}

TEST(Validation, InvalidCountText) {
    // The count is written in decimal between spaces.
    EXPECT_EQ(InvalidCountText(1), Cp936("有 1 个电子锁的信息有误！"));
    EXPECT_EQ(InvalidCountText(12), Cp936("有 12 个电子锁的信息有误！"));
}
