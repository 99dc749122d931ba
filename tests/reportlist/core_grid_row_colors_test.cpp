// The per-row colour record keeps one entry per column through column
// insertions and deletions.
#include "ui/reportlist/grid_row_colors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Black and white in the blue-green-red layout.
constexpr ColorRef kText = 0x00000000u;
constexpr ColorRef kBack = 0x00FFFFFFu;

} // namespace

TEST(GridRowColors, FreshRecordHasDefaultColoursForEveryColumn) {
    // A fresh record has one entry per column, and the default record has none.
    const GridRowColors row(3, kText, kBack);
    EXPECT_EQ(row.ColumnCount(), 3u);
    EXPECT_EQ(row.textColors, std::vector<ColorRef>(3, kText));
    EXPECT_EQ(row.backColors, std::vector<ColorRef>(3, kBack));
    EXPECT_EQ(GridRowColors().ColumnCount(), 0u);
}

TEST(GridRowColors, InsertedColumnGetsDefaultsAndOthersKeepTheirColours) {
    GridRowColors row(3, kText, kBack);
    row.backColors = {0x01, 0x02, 0x03};
    row.textColors = {0x11, 0x12, 0x13};
    // Inserting at an index shifts the later entries right, and both vectors change together.
    row.InsertColumn(1, kText, kBack);
    EXPECT_EQ(row.backColors, (std::vector<ColorRef>{0x01, kBack, 0x02, 0x03}));
    EXPECT_EQ(row.textColors, (std::vector<ColorRef>{0x11, kText, 0x12, 0x13}));

    // The text colour comes first in the arguments and the background colour second.
    row.InsertColumn(0, 0x21, 0x22);
    EXPECT_EQ(row.backColors.front(), 0x22u);
    EXPECT_EQ(row.textColors.front(), 0x21u);
    row.InsertColumn(row.ColumnCount(), 0x31, 0x32);
    EXPECT_EQ(row.backColors.back(), 0x32u);
    EXPECT_EQ(row.ColumnCount(), 6u);
}

TEST(GridRowColors, InsertBeyondTheEndAppends) {
    GridRowColors row(2, kText, kBack);
    // An index past the end appends.
    row.InsertColumn(99, 0x41, 0x42);
    EXPECT_EQ(row.backColors, (std::vector<ColorRef>{kBack, kBack, 0x42}));
    EXPECT_EQ(row.textColors, (std::vector<ColorRef>{kText, kText, 0x41}));
}

TEST(GridRowColors, EraseRemovesExactlyThatColumn) {
    GridRowColors row(4, kText, kBack);
    row.backColors = {0x01, 0x02, 0x03, 0x04};
    row.EraseColumn(2);
    EXPECT_EQ(row.backColors, (std::vector<ColorRef>{0x01, 0x02, 0x04}));
    EXPECT_EQ(row.textColors.size(), 3u);
    row.EraseColumn(0);
    EXPECT_EQ(row.backColors, (std::vector<ColorRef>{0x02, 0x04}));
}

TEST(GridRowColors, EraseOutOfRangeChangesNothing) {
    GridRowColors row(2, kText, kBack);
    // Both indexes lie outside the record, and static_cast<std::size_t>(-1) is the largest size
    // value.
    row.EraseColumn(2);
    row.EraseColumn(static_cast<std::size_t>(-1));
    EXPECT_EQ(row.ColumnCount(), 2u);
    GridRowColors empty;
    empty.EraseColumn(0);
    EXPECT_EQ(empty.ColumnCount(), 0u);
}

TEST(GridRowColors, ColourValuesAreBlueGreenRed) {
    // MakeColorRef takes red, green and blue and puts red in the lowest byte: 240 red gives 0xF0
    // at the bottom, and (255, 220, 220) gives 0xDCDCFF.
    constexpr ColorRef lightGreen = MakeColorRef(240, 255, 240);
    EXPECT_EQ(lightGreen, 0xF0FFF0u);
    EXPECT_EQ(MakeColorRef(255, 220, 220), 0xDCDCFFu);
    EXPECT_EQ(ColorRefRed(0x00123456u), 0x56u);
    EXPECT_EQ(ColorRefGreen(0x00123456u), 0x34u);
    EXPECT_EQ(ColorRefBlue(0x00123456u), 0x12u);
}

TEST(ColorList, KeepsItsColoursInPlaceAndOnTheHeapAlike) {
    // Four colours fit in place; the record view's eight-column rows go to
    // the heap. Each step on a list of 3 and of 8, against a vector.
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(count);
        ColorList list(count, kBack);
        std::vector<ColorRef> expected(count, kBack);
        // Three inserts at index 1 take 3 entries to 6, past the four held in place, and 8 to 11.
        for (ColorRef i = 0; i < 3; ++i) {
            list.insert(1, i);
            expected.insert(expected.begin() + 1, i);
        }
        list.erase(0);
        expected.erase(expected.begin());
        list[2] = 0x77;
        expected[2] = 0x77;
        EXPECT_EQ(list, expected);

        ColorList copy(list);
        // After the move the source list is expected to be empty.
        ColorList moved(std::move(list));
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(moved, expected);
        EXPECT_TRUE(list.empty());
        list = moved;
        EXPECT_EQ(list, expected);
        moved = ColorList{1, 2};
        EXPECT_EQ(moved, (std::vector<ColorRef>{1, 2}));
        EXPECT_EQ(std::vector<ColorRef>(copy), expected);
        EXPECT_EQ(copy.at(copy.size() - 1), expected.back());
        // at() checks its index and throws out_of_range one past the end.
        EXPECT_THROW(copy.at(copy.size()), std::out_of_range);
    }
}
