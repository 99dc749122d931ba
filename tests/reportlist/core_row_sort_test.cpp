// Sorting the row store by one column: the keys made once per row give the
// order that comparing the cells' code page 936 bytes gives.
#include "ui/reportlist/row_sort.h"

#include "tests/common/cp936.h"
#include "text/cp936.h"
#include "ui/reportlist/quick_sort.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

GridRowStore OneColumn(const Texts& utf8) {
    GridRowStore store;
    store.InsertColumn(0, 0, 0);
    for (const std::string& text : utf8)
        store.InsertRow(store.RowCount(), text, -1, 0, 0);
    return store;
}

Texts InOrder(const GridRowStore& store, const std::vector<int>& order) {
    Texts texts;
    for (int row : order)
        texts.emplace_back(store.Text(row, 0));
    return texts;
}

} // namespace

TEST(RowSort, KeysGiveTheOrderOfTheCellComparator) {
    // UTF-8 cells of every kind; the comparator sees their code page 936 bytes.
    const Texts column = {"10",
                          "A",
                          "-1",
                          "1.5",
                          "12.5%",
                          "abc",
                          "2008-01-02 10:11:12",
                          "",
                          "中文",
                          "未解锁",
                          "已解锁",
                          "2100000000000010",
                          "2024年02月01日 08:00:00",
                          "2024年10月01日 08:00:00",
                          "0x",
                          "9"};
    const GridRowStore store = OneColumn(column);
    for (bool ascending : {true, false}) {
        std::vector<int> expected(column.size());
        std::iota(expected.begin(), expected.end(), 0);
        QuickSortRowIndexes(expected, ascending, [&](int a, int b) {
            return CompareCellTexts(Cp936(column[static_cast<std::size_t>(a)]),
                                    Cp936(column[static_cast<std::size_t>(b)]));
        });
        const std::vector<int> order =
            SortedRowOrder(store, 0, 0, static_cast<int>(column.size()) - 1, ascending);
        EXPECT_EQ(InOrder(store, order), InOrder(store, expected)) << ascending;
    }
    // A range sorts only its rows.
    EXPECT_EQ(SortedRowOrder(store, 0, 8, 10, true), (std::vector<int>{9, 10, 8}));
    EXPECT_TRUE(SortedRowOrder(store, 0, 3, 2, true).empty());
    EXPECT_TRUE(SortedRowOrder(store, 0, 0, 16, true).empty());
}

TEST(RowSort, SortBytesOfTextsCodePage936CannotHoldOrThatCarryEscapes) {
    EXPECT_EQ(SortBytesOf("已解锁"), Cp936("已解锁"));
    // A character without a code page 936 form sorts as '?'; the rest keep
    // their bytes.
    EXPECT_EQ(SortBytesOf("a\xF0\x9F\x98\x80中"), "a?" + Cp936("中"));
    // A byte that did not decode was shown as an escape: it sorts as itself.
    const std::string shown = text::Cp936ToUtf8Lossless("\xFF"
                                                        "1");
    EXPECT_EQ(SortBytesOf(shown), "\xFF"
                                  "1");
    EXPECT_EQ(SortBytesOf(""), "");
}

TEST(RowSort, AddedRowsGoWhereTheSortPutsThem) {
    const struct {
        const char* what;
        Texts rows; // in their sorted order
        bool ascending;
        Texts added;
        Texts addedInOrder;
        std::vector<int> places;
    } cases[] = {
        {"ascending", {"h", "k", "m"}, true, {"n", "g", "k"}, {"g", "k", "n"}, {0, 2, 3}},
        {"descending", {"m", "k", "h"}, false, {"n", "g", "k"}, {"n", "k", "g"}, {0, 2, 3}},
        {"numbers by value", {"2", "10"}, true, {"9", "11"}, {"9", "11"}, {1, 2}},
        {"into no rows", {}, true, {"b", "a"}, {"a", "b"}, {0, 0}},
        {"equal ones keep their order", {"k"}, true, {"k", "k"}, {"k", "k"}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GridRowStore store = OneColumn(c.rows);
        std::vector<GridRow> added;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            added.emplace_back(Texts{c.added[i]}, static_cast<int>(i), 0, 0);
        EXPECT_EQ(SortedPlaces(store, 0, c.ascending, added), c.places);
        Texts texts;
        for (const GridRow& row : added)
            texts.emplace_back(row.Text(0));
        EXPECT_EQ(texts, c.addedInOrder);
    }
}
