// The cell comparator, alone and as the sort order of a column.
#include "ui/reportlist/cell_compare.h"

#include "tests/common/cp936.h"
#include "ui/reportlist/quick_sort.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Sorts a column of texts the way the list does: row indexes through the
// quick sort with the comparator, then the texts in the new order.
Texts SortColumn(const Texts& column, bool ascending) {
    // The rows start as the identity 0..n-1, so the quick sort permutes indexes rather than texts;
    // the sorted texts are rebuilt from the permuted indexes afterwards.
    std::vector<int> rows(column.size());
    std::iota(rows.begin(), rows.end(), 0);
    // The lambda checks that each index the sort hands over lies inside the column. It uses EXPECT
    // rather than ASSERT because gtest's ASSERT macros need a function returning void, and this
    // lambda returns the comparison result.
    QuickSortRowIndexes(rows, ascending, [&](int a, int b) {
        EXPECT_TRUE(a >= 0 && a < static_cast<int>(column.size()));
        EXPECT_TRUE(b >= 0 && b < static_cast<int>(column.size()));
        return CompareCellTexts(column.at(static_cast<std::size_t>(a)),
                                column.at(static_cast<std::size_t>(b)));
    });
    Texts sorted;
    for (int row : rows)
        sorted.push_back(column[static_cast<std::size_t>(row)]);
    return sorted;
}

} // namespace

// Every text here reads as hexadecimal, so 0x10 = 16, 9 and 0xA = 10 sort ascending as 9, A, 10,
// and descending as the reverse.
TEST(CellSort, HexadecimalValuesOfShortTexts) {
    EXPECT_EQ(SortColumn({"10", "9", "A"}, true), (Texts{"9", "A", "10"}));
    EXPECT_EQ(SortColumn({"10", "9", "A"}, false), (Texts{"10", "A", "9"}));
    EXPECT_EQ(ComparisonKind("10", "A"), CellKind::Hexadecimal);
}

// The kind is chosen per pair: "3" sits beside "1.5" as a decimal, so the column orders by value
// as 1.5, 3, 12.5.
TEST(CellSort, DecimalsAndPercentages) {
    EXPECT_EQ(SortColumn({"1.5", "12.5%", "3"}, true), (Texts{"1.5", "3", "12.5%"}));
    EXPECT_EQ(SortColumn({"1.5", "12.5%", "3"}, false), (Texts{"12.5%", "3", "1.5"}));
    EXPECT_EQ(ComparisonKind("1.5", "3"), CellKind::Decimal);
    // A single trailing percent sign is dropped before the value is read, so "12.5%" equals
    // "12.5".
    EXPECT_EQ(CompareCellTexts("12.5", "12.5%"), 0);
    EXPECT_EQ(CompareCellTexts("-2.5", "1.0"), -1);
    // A leading blank and an exponent are both accepted here: 2.5e1 = 25, which is greater than 3.
    EXPECT_EQ(CompareCellTexts(" 2.5e1", "3.0"), 1);
}

TEST(CellSort, OnlyOneTrailingPercentSignMakesADecimal) {
    // Each text has a percent sign somewhere other than the one trailing place, or has other
    // characters after it.
    for (const char* text : {"5%%", "%5", "%", "5 %", "5%x"})
        EXPECT_NE(ComparisonKind(text, "1.5"), CellKind::Decimal) << text;
}

TEST(CellSort, NegativeIntegersSortAfterPositiveOnes) {
    // Against "2", "-1" is read as the hexadecimal FFFFFFFF = 4294967295, so it sorts after 2
    // whichever row it starts in.
    EXPECT_EQ(SortColumn({"2", "-1"}, true), (Texts{"2", "-1"}));
    EXPECT_EQ(SortColumn({"-1", "2"}, true), (Texts{"2", "-1"}));
    // A minus sign wraps round 32 bits: -1 is FFFFFFFF, -2 just below it.
    EXPECT_EQ(CompareCellTexts("-1", "FFFFFFFF"), 0);
    EXPECT_EQ(CompareCellTexts("-2", "FFFFFFFE"), 0);
    // -2 wraps to FFFFFFFE, which is one below FFFFFFFF.
    EXPECT_EQ(CompareCellTexts("-2", "-1"), -1);
    // Negating zero gives zero, with or without the minus sign.
    EXPECT_EQ(CompareCellTexts("-0", "0"), 0);
    // A minus sign also applies after a 0x prefix: -0x10 wraps to FFFFFFF0.
    EXPECT_EQ(CompareCellTexts("-0x10", "fffffff0"), 0);
    // A magnitude beyond 32 bits saturates, as the 32-bit conversion does.
    EXPECT_EQ(CompareCellTexts("-100000000", "FFFFFFFF"), 0);
    // Only negated values wrap; a positive value wider than 32 bits keeps its full size, so
    // 0x100000000 sorts above FFFFFFFF.
    EXPECT_EQ(CompareCellTexts("-1", "100000000"), -1);
}

TEST(CellSort, HexadecimalSyntax) {
    // A 0x or 0X prefix, either letter case, leading zeros, leading blanks or tabs, and a plus
    // sign all leave the value unchanged.
    EXPECT_EQ(CompareCellTexts("0x1A", "1a"), 0);
    EXPECT_EQ(CompareCellTexts("0X1a", "001A"), 0);
    EXPECT_EQ(CompareCellTexts("  1f", "+1F"), 0);
    EXPECT_EQ(CompareCellTexts("\t0", "000"), 0);
    EXPECT_EQ(ComparisonKind("0x1A", "1a"), CellKind::Hexadecimal);
    // "0x" alone reads as 0 followed by an x that is left over.
    for (const char* text : {"0x", "0xg", "x1", "1 ", "1-2", "", " ", "+", "0x+1", "1\n2"})
        EXPECT_NE(ComparisonKind(text, "1"), CellKind::Hexadecimal) << '"' << text << '"';
}

TEST(CellSort, SixteenDigitBarcodesSortByTheirFullValue) {
    // Sixteen hexadecimal digits make 64 bits. The barcodes sort by that full value, so the texts
    // that share the leading 2100 are told apart by their last digits.
    const Texts barcodes = {
        "2100000000000010", "0999999999999999", "2100000000000002", "10000000000000000", "9",
        "2100000000000001", "2099999999999999"};
    EXPECT_EQ(SortColumn(barcodes, true),
              (Texts{"9", "0999999999999999", "2099999999999999", "2100000000000001",
                     "2100000000000002", "2100000000000010", "10000000000000000"}));
    EXPECT_EQ(SortColumn(barcodes, false).front(), "10000000000000000");
    EXPECT_EQ(ComparisonKind("2100000000000010", "2100000000000002"), CellKind::Hexadecimal);
    EXPECT_EQ(CompareCellTexts("ABCDEF0123456789", "abcdef0123456789"), 0);
    // A seventeenth significant digit makes the text larger than any value of sixteen digits.
    EXPECT_EQ(CompareCellTexts("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF0"), -1);
    // Leading zeros do not count towards the length, so this text equals the sixteen F's.
    EXPECT_EQ(CompareCellTexts("0000FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"), 0);
    EXPECT_EQ(CompareCellTexts("123456789ABCDEF0", "123456789ABCDEF1"), -1);
}

TEST(CellSort, ScientificLookingTextsAreHexadecimal) {
    // "1e5" is the hexadecimal 0x1E5 = 485, and "200" is 0x200 = 512, so "1e5" comes first; "abc"
    // is 0xABC = 2748 and sorts last.
    EXPECT_EQ(CompareCellTexts("1e5", "200"), -1);
    EXPECT_EQ(ComparisonKind("1e5", "200"), CellKind::Hexadecimal);
    EXPECT_EQ(SortColumn({"200", "1e5", "abc"}, true), (Texts{"1e5", "200", "abc"}));
}

TEST(CellSort, EmptyCellsComeFirstAscendingAndLastDescending) {
    // An empty text compares below any text that is not empty, so both empty cells come first
    // ascending and last descending.
    const Texts column = {"b", "", "10", "", Cp936("中文"), "2008-01-02 10:11:12"};
    const Texts ascending = SortColumn(column, true);
    EXPECT_EQ(ascending[0], "");
    EXPECT_EQ(ascending[1], "");
    const Texts descending = SortColumn(column, false);
    EXPECT_EQ(descending[4], "");
    EXPECT_EQ(descending[5], "");
    EXPECT_EQ(CompareCellTexts("", ""), 0);
    EXPECT_EQ(CompareCellTexts("", "0"), -1);
    EXPECT_EQ(CompareCellTexts("0", ""), 1);
}

TEST(CellSort, RecordViewTimesSortChronologically) {
    // Sorted as bytes, "9:05:00" would follow "10:00:01"; parsed as times, 9:05 comes before
    // 10:00, and leading zeros in the date make no difference.
    const Texts times = {"2008-01-10 00:00:00", "2008-1-2 10:00:00", "2007-12-31 23:59:59",
                         "2008-01-02 9:05:00", "2008-01-02 10:00:01"};
    EXPECT_EQ(SortColumn(times, true),
              (Texts{"2007-12-31 23:59:59", "2008-01-02 9:05:00", "2008-1-2 10:00:00",
                     "2008-01-02 10:00:01", "2008-01-10 00:00:00"}));
    EXPECT_EQ(ComparisonKind("2008-01-10 00:00:00", "2008-1-2 10:00:00"), CellKind::DateTime);
    EXPECT_EQ(CompareCellTexts("2008-01-02 10:00:00", "2008-1-2 10:00:00"), 0);
}

TEST(CellSort, LogTimesSortChronologically) {
    // The log form uses year, month and day characters in code page 936, with or without leading
    // zeros.
    const Texts times = {Cp936("2011年01月01日 00:00:05"), Cp936("2010年12月31日 23:59:59"),
                         Cp936("2010年5月7日 14:03:09"), Cp936("2010年05月07日 9:03:09")};
    EXPECT_EQ(SortColumn(times, true),
              (Texts{Cp936("2010年05月07日 9:03:09"), Cp936("2010年5月7日 14:03:09"),
                     Cp936("2010年12月31日 23:59:59"), Cp936("2011年01月01日 00:00:05")}));
    EXPECT_EQ(ComparisonKind(times[0], times[1]), CellKind::DateTime);
}

TEST(CellSort, TextsOfDifferentKindsFallToByteOrder) {
    // When the two texts fall in different kinds, they are compared as bytes: 'a' (0x61) is above
    // '1' (0x31), and '2' is below '5'.
    EXPECT_EQ(ComparisonKind("abc", "1.5"), CellKind::Text);
    EXPECT_EQ(CompareCellTexts("abc", "1.5"), 1);
    EXPECT_EQ(ComparisonKind("2008-01-02 10:11:12", "5"), CellKind::Text);
    EXPECT_EQ(CompareCellTexts("2008-01-02 10:11:12", "5"), -1);
    EXPECT_EQ(ComparisonKind("2008-01-02 10:11:12", "1.5"), CellKind::Text);
    EXPECT_EQ(ComparisonKind("hello", "world"), CellKind::Text);
    EXPECT_EQ(CompareCellTexts("hello", "world"), -1);
    // A text that is a prefix of another sorts before it.
    EXPECT_EQ(CompareCellTexts("abc", "abcd"), -1);
}

TEST(CellSort, ChineseTextSortsAfterAsciiByUnsignedBytes) {
    const std::string zhong = Cp936("中"); // D6 D0
    const std::string an = Cp936("安");    // B0 B2
    // Bytes are compared as unsigned, so the lead bytes at 0x80 and above sort after all ASCII;
    // 0xB0 is below 0xD6.
    EXPECT_EQ(CompareCellTexts("zzz", zhong), -1);
    EXPECT_EQ(CompareCellTexts(an, zhong), -1);
    EXPECT_EQ(SortColumn({zhong, "zzz", an, "Z"}, true), (Texts{"Z", "zzz", an, zhong}));
}

TEST(CellSort, NotANumberIsNotADecimal) {
    // Such a text would not even equal itself; it sorts as text instead.
    EXPECT_EQ(ComparisonKind("nan", "1.5"), CellKind::Text);
    EXPECT_EQ(CompareCellTexts("nan", "nan"), 0);
    // As bytes, 'N' (0x4E) is below 'n' (0x6E).
    EXPECT_EQ(CompareCellTexts("NAN", "nan(1)"), -1);
    const Texts column = {"nan", "NaN", "nan", "1.5", "nan", "-nan", "nan"};
    // Among these texts '-' (0x2D) is the lowest first byte, below '1' and 'N', so "-nan" sorts
    // first ascending and last descending.
    EXPECT_EQ(SortColumn(column, true).front(), "-nan");
    EXPECT_EQ(SortColumn(column, false).back(), "-nan");
}

namespace {

// Switches LC_NUMERIC to a locale whose decimal mark is a comma: an installed
// one, or else one compiled into a temporary folder with localedef.
bool UseDecimalCommaLocale(const std::filesystem::path& scratch) {
    // Any installed locale among these that uses a decimal comma is taken as it is.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            return true;
    }
    // Failing that, localedef compiles de_DE into the scratch folder. LOCPATH points setlocale at
    // that folder only for this one call and is unset straight after.
    std::filesystem::create_directories(scratch);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (scratch / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // If localedef is missing or fails, the test is skipped rather than failed.
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", scratch.c_str(), 1);
    const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

} // namespace

TEST(CellSort, DecimalsIgnoreTheProcessLocale) {
    // The folder name carries the process id, so runs at the same time use separate folders.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                          ("reportlist_locale_" + std::to_string(::getpid()));
    // The locale name is copied into a string, because the pointer that setlocale returns may be
    // overwritten by a later setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!UseDecimalCommaLocale(scratch)) {
        std::filesystem::remove_all(scratch);
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    // This proves that strtod now reads a comma as the decimal mark, so the checks below really
    // run under that locale.
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the locale did not take effect";

    // The comparator still reads a point as the decimal mark, and a comma text is not taken as a
    // decimal.
    EXPECT_EQ(ComparisonKind("1.5", "12.5%"), CellKind::Decimal);
    EXPECT_EQ(CompareCellTexts("1.5", "1.25"), 1);
    EXPECT_NE(ComparisonKind("1,5", "2,5"), CellKind::Decimal);

    // The saved locale is restored so that later tests see the process as they found it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    std::filesystem::remove_all(scratch);
}

TEST(CellCompare, IsAntisymmetricAndReflexiveOverMixedTexts) {
    const Texts texts = {"",
                         " ",
                         "0",
                         "-1",
                         "FFFFFFFF",
                         "10",
                         "A",
                         "1e5",
                         "200",
                         "1.5",
                         "12.5%",
                         "abc",
                         "nan",
                         "inf",
                         "2100000000000010",
                         "2008-01-02 10:11:12",
                         "2008-1-2",
                         Cp936("2010年05月07日 14:03:09"),
                         Cp936("中文"),
                         "0x",
                         "0x1A"};
    // Every pair is checked in both orders: the result must be -1, 0 or 1, swapping the texts must
    // negate it, and the kind must not depend on the order.
    for (const std::string& a : texts) {
        EXPECT_EQ(CompareCellTexts(a, a), 0) << a;
        for (const std::string& b : texts) {
            const int ab = CompareCellTexts(a, b);
            EXPECT_TRUE(ab == -1 || ab == 0 || ab == 1);
            EXPECT_EQ(ab, -CompareCellTexts(b, a)) << '"' << a << "\" vs \"" << b << '"';
            EXPECT_EQ(ComparisonKind(a, b), ComparisonKind(b, a));
        }
    }
}

TEST(CellSort, MixedColumnSortsWithoutLosingRows) {
    // The comparator is not transitive across kinds; the sort must still
    // stay inside the rows and keep every one of them.
    Texts column;
    const Texts kinds = {"10",
                         "A",
                         "-1",
                         "1.5",
                         "12.5%",
                         "abc",
                         "2008-01-02 10:11:12",
                         "",
                         "nan",
                         Cp936("中文"),
                         "2100000000000010",
                         "0x"};
    // Because 7 and 12 share no factor, i*7%12 visits all 12 kinds. Each text gets a suffix of "",
    // "0", "1" or "2", chosen by i%5 and i%3.
    for (int i = 0; i < 300; ++i)
        column.push_back(kinds[static_cast<std::size_t>(i * 7 % 12)] +
                         (i % 5 == 0 ? "" : std::to_string(i % 3)));
    for (bool ascending : {true, false}) {
        Texts sorted = SortColumn(column, ascending);
        Texts expectedRows = column;
        // Sorting both lists as bytes and comparing them shows that the output holds exactly the
        // input rows, none lost and none repeated.
        std::sort(sorted.begin(), sorted.end());
        std::sort(expectedRows.begin(), expectedRows.end());
        EXPECT_EQ(sorted, expectedRows);
    }
}
