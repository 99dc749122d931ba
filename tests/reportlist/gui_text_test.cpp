// The text boundary with wx: code page 936 bytes shown in the list come back
// byte for byte; only typed text that code page 936 cannot hold is refused.
#include "ui/reportlist/wx_text.h"

#include "tests/reportlist/gui_harness.h"
#include "tests/common/cp936.h"

#include <string>
#include <vector>

namespace {

// Bytes that do not all decode as code page 936, with readable text around.
const std::vector<std::string>& UndecodableTexts() {
    static const std::vector<std::string> texts = {
        "\xAA\xA1",             // a user-defined double-byte code
        "\xFF",                 // never a code page 936 byte
        Cp936("中文") + "\xB0", // a lead byte at the end
        "AB\xFF"
        "CD" +
            Cp936("未解锁") + "\xAA\xA1\xFE\xFE",
        "6901234567890123\x80\xFF",
    };
    return texts;
}

} // namespace

TEST(WxText, CodePage936BytesAreShownWithoutLosingAByte) {
    for (const std::string& bytes : UndecodableTexts()) {
        const wxString shown = cp936::Cp936ToWx(bytes);
        EXPECT_FALSE(shown.empty()) << "the whole text was dropped";
        std::string back;
        EXPECT_TRUE(cp936::WxToCp936(shown, back));
        EXPECT_EQ(back, bytes);
        EXPECT_EQ(back.size(), bytes.size()) << "lengths count the original bytes";
    }
    // What decodes is shown as text; the stray byte as one escape character.
    const wxString shown = cp936::Cp936ToWx(Cp936("中文") + "\xB0");
    ASSERT_EQ(shown.length(), 3u);
    EXPECT_EQ(ToU8(shown.Left(2)), "中文");
    EXPECT_EQ(static_cast<wxUint32>(shown[2].GetValue()), 0x10FFB0u);
}

TEST(WxText, NulBytesDoNotEndTheText) {
    for (const std::string& bytes :
         {std::string("a\0b", 3), std::string("\0", 1), Cp936("中") + std::string("\0\xFF", 2)}) {
        const wxString shown = cp936::Cp936ToWx(bytes);
        std::string back;
        EXPECT_TRUE(cp936::WxToCp936(shown, back));
        EXPECT_EQ(back, bytes);
    }
    const std::string utf8("x\0\xE4\xB8\xAD", 5);
    EXPECT_EQ(cp936::WxToUtf8(cp936::Utf8ToWx(utf8)), utf8);
    EXPECT_EQ(cp936::Cp936ToWx(std::string("a\0b", 3)).length(), 3u);
}

TEST(WxText, TypedTextCodePage936CannotHoldIsRefused) {
    std::string out = "old";
    EXPECT_FALSE(cp936::WxToCp936(U8("ab\xF0\x9F\x98\x80"), out)) << "an emoji";
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(cp936::WxToCp936(U8("外机条码号 ABC"), out));
    EXPECT_EQ(out, Cp936("外机条码号 ABC"));
    EXPECT_TRUE(cp936::WxToCp936(wxString(), out));
    EXPECT_TRUE(out.empty());
}

using GridText = GridFixture;

TEST_F(GridText, UndecodableBytesGoThroughACellUnchanged) {
    Columns("A;B");
    m_list->EnableCellEditing(true);
    for (const std::string& bytes : UndecodableTexts()) {
        const int row = m_list->InsertRow(m_list->GetRowCount(RS_ALL), cp936::Cp936ToWx(bytes));
        m_list->SetCellText(row, 1, cp936::Cp936ToWx(bytes));
    }
    // An edit committed unchanged leaves the bytes as they were.
    ASSERT_TRUE(m_list->StartCellEdit(0, 1));
    EXPECT_FALSE(m_list->EndCellEdit(true));
    m_list->SortByColumn(1, true);
    std::vector<std::string> expected = UndecodableTexts();
    std::vector<std::string> cells;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            std::string bytes;
            EXPECT_TRUE(cp936::WxToCp936(m_list->GetItemText(row, col), bytes));
            if (col == 0)
                cells.push_back(bytes);
            else
                EXPECT_EQ(bytes, cells.back()) << "the row moved whole";
        }
    }
    std::sort(cells.begin(), cells.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cells, expected);
}
