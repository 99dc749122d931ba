#include "text/cp936.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kLock = "\xB5\xE7\xD7\xD3\xCB\xF8"; // 电子锁 in code page 936

TEST(Cp936, StrictConversionsRoundTripOrRefuse) {
    struct Case {
        std::string cp936;
        bool decodes;
    } cases[] = {
        {"", true},
        {"ABC,123", true},
        {std::string("A\0B", 3), true}, // a NUL is a byte like any other
        {kLock, true},
        {"\xFF", false},     // never a code page 936 byte
        {"A\xB5", false},    // a lead byte cut off at the end
        {"\xAA\xA1", false}, // a user-defined double-byte code
    };
    for (const Case& c : cases) {
        std::string utf8;
        EXPECT_EQ(text::Cp936ToUtf8(c.cp936, utf8), c.decodes) << c.cp936;
        if (!c.decodes) {
            EXPECT_TRUE(utf8.empty());
            continue;
        }
        std::string back;
        ASSERT_TRUE(text::Utf8ToCp936(utf8, back));
        EXPECT_EQ(back, c.cp936);
    }
}

TEST(Cp936, TextThatCodePage936CannotHoldIsRefused) {
    for (const char* utf8 : {
             "\xF0\x9F\x98\x80", // an emoji
             "\xF3\xA0\x80\x81", // U+E0001, a tag character iconv drops silently
             "A\xF3\xA0\x81\xA1"
             "B",    // U+E0061 between two letters
             "\xC3", // not UTF-8
         }) {
        std::string out = "stale";
        EXPECT_FALSE(text::Utf8ToCp936(utf8, out)) << utf8;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_THROW(text::ToCp936("\xF0\x9F\x98\x80"), std::runtime_error);
    EXPECT_EQ(text::ToCp936("电子锁"), kLock);
    EXPECT_EQ(text::ToUtf8(kLock), "电子锁");
}

TEST(Cp936, LosslessShowsBadBytesAndRestoresThem) {
    for (const std::string& bytes : {
             std::string("\xFF"), "AB\xAA\xA1" + kLock + "\xFF",
             kLock + "\xB5",                 // stray lead byte at the end
             std::string("\x80\xFE\x7F", 3), // euro sign, then a lead byte before 0x7F
         }) {
        const std::string shown = text::Cp936ToUtf8Lossless(bytes);
        std::string back;
        ASSERT_TRUE(text::Utf8ToCp936(shown, back));
        EXPECT_EQ(back, bytes);
    }
    // Valid text is decoded as usual; a bad byte becomes one visible escape.
    EXPECT_EQ(text::Cp936ToUtf8Lossless(kLock + "\xFF"), "电子锁\xF4\x8F\xBF\xBF");
}

TEST(Cp936, FindSingleByteSkipsSecondBytes) {
    // 0xB1 0x7C is one double-byte character whose second byte is '|'.
    const std::string line = "1|\xB1\x7C|msg\\x";
    EXPECT_EQ(text::FindSingleByte(line, '|'), 1u);
    EXPECT_EQ(text::FindSingleByte(line, '|', 2), 4u);
    EXPECT_EQ(text::FindSingleByte(line, '\\'), 8u);
    EXPECT_EQ(text::FindSingleByte("\xB1\x5C", '\\'), std::string_view::npos);
    EXPECT_EQ(text::FindSingleByte("\xB1", '|'), std::string_view::npos);
}

} // namespace
