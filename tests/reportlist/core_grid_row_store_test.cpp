// The row store and its rows on their own: inserting, deleting and moving
// rows and columns keeps each row's texts, images and record together.
#include "ui/reportlist/grid_row_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr ColorRef kText = 0x000000;
constexpr ColorRef kBack = 0xFFFFFF;

// One line per row: "texts|images|first background colour|checked".
std::vector<std::string> Dump(const GridRowStore& store) {
    std::vector<std::string> lines;
    for (int row = 0; row < store.RowCount(); ++row) {
        std::string line;
        for (int col = 0; col < store.ColumnCount(); ++col)
            line += (col ? "," : "") + std::string(store.Text(row, col));
        line += "|";
        for (int col = 0; col < store.ColumnCount(); ++col)
            line += (col ? "," : "") + std::to_string(store.Image(row, col));
        const GridRowRecord* record = store.Record(row);
        // The background colours are empty once a row has no columns, so 0 is written instead.
        line += "|" + std::to_string(record->colors.backColors.empty()
                                         ? 0
                                         : record->colors.backColors.front());
        line += record->checked ? "|x" : "|-";
        // The invariant: every row keeps exactly one text and one background colour per column.
        EXPECT_EQ(record->colors.ColumnCount(), static_cast<std::size_t>(store.ColumnCount()));
        EXPECT_EQ(record->colors.textColors.size(), static_cast<std::size_t>(store.ColumnCount()));
        lines.push_back(line);
    }
    return lines;
}

// Rows "a", "b", "c" in two columns, each with its own image and colour.
GridRowStore ThreeRows() {
    GridRowStore store;
    store.InsertColumn(0, kText, kBack);
    store.InsertColumn(1, kText, kBack);
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        // InsertRow returns the index it used; the row's first text and image go to column 0.
        EXPECT_EQ(store.InsertRow(i, name, i, kText, kBack), i);
        // Column 1 starts with an empty text and image -1, so the helper fills it in.
        store.SetText(i, 1, name + "2");
        store.SetImage(i, 1, 10 + i);
        store.Record(i)->colors.backColors.assign(2, static_cast<ColorRef>(100 + i));
    }
    store.Record(1)->checked = true;
    return store;
}

} // namespace

TEST(GridRowStore, InsertsDeletesAndMovesRowsWhole) {
    GridRowStore store = ThreeRows();
    EXPECT_EQ(Dump(store),
              (std::vector<std::string>{"a,a2|0,10|100|-", "b,b2|1,11|101|x", "c,c2|2,12|102|-"}));

    // A row in the middle: its cells are fresh, the others keep theirs.
    EXPECT_EQ(store.InsertRow(1, "n", 7, kText, 0x123), 1);
    EXPECT_EQ(store.InsertRow(99, "z", -1, kText, kBack), 4) << "past the end appends";
    // Past the end appends and returns 4; a negative place is refused with -1. White, 0xFFFFFF,
    // shows as 16777215.
    EXPECT_EQ(store.InsertRow(-1, "bad", -1, kText, kBack), -1);
    EXPECT_EQ(Dump(store),
              (std::vector<std::string>{"a,a2|0,10|100|-", "n,|7,-1|291|-", "b,b2|1,11|101|x",
                                        "c,c2|2,12|102|-", "z,|-1,-1|16777215|-"}));

    // Erasing row 1 ("n") shifts "z" to row 3, which is erased next, leaving a, b and c; a second
    // erase of row 3 then fails.
    EXPECT_TRUE(store.EraseRow(1));
    EXPECT_TRUE(store.EraseRow(3));
    EXPECT_FALSE(store.EraseRow(3));
    EXPECT_FALSE(store.EraseRow(-1));

    // c, a, b: every part of a row goes along.
    EXPECT_TRUE(store.Reorder(0, {2, 0, 1}));
    EXPECT_EQ(Dump(store),
              (std::vector<std::string>{"c,c2|2,12|102|-", "a,a2|0,10|100|-", "b,b2|1,11|101|x"}));
    // Part of the rows only.
    EXPECT_TRUE(store.Reorder(1, {2, 1}));
    EXPECT_EQ(Dump(store),
              (std::vector<std::string>{"c,c2|2,12|102|-", "b,b2|1,11|101|x", "a,a2|0,10|100|-"}));
}

TEST(GridRowStore, ReorderRefusesAnOrderThatIsNotOfItsRows) {
    GridRowStore store = ThreeRows();
    const std::vector<std::string> before = Dump(store);
    // The order must be a permutation of first to first+size-1 inside the rows; any order that is
    // not leaves the store unchanged.
    for (const auto& [first, order] : std::vector<std::pair<int, std::vector<int>>>{
             {0, {0, 0, 1}},    // a row twice, one lost
             {1, {0, 1}},       // a row outside the range
             {1, {1, 2, 3}},    // past the last row
             {-1, {-1, 0}},     // before the first
             {0, {0, 1, 2, 3}}, // more rows than there are
         }) {
        EXPECT_FALSE(store.Reorder(first, order)) << first;
        EXPECT_EQ(Dump(store), before);
    }
    // An empty order succeeds and changes nothing.
    EXPECT_TRUE(store.Reorder(0, {}));
    EXPECT_EQ(Dump(store), before);
}

TEST(GridRowStore, ColumnsAreInsertedAndErasedInEveryPartOfEveryRow) {
    GridRowStore store = ThreeRows();
    // The insert at 1 shifts the old column 1 to 2 in every part of every row. The colours become
    // {100, 0x55, 100, kBack} once 50 appends at index 3.
    EXPECT_EQ(store.InsertColumn(1, kText, 0x55), 1);
    EXPECT_EQ(store.InsertColumn(50, kText, kBack), 3) << "past the end appends";
    EXPECT_EQ(store.InsertColumn(-1, kText, kBack), -1);
    EXPECT_EQ(store.ColumnCount(), 4);
    EXPECT_EQ(store.Text(0, 2), "a2");
    EXPECT_EQ(store.Image(0, 2), 10);
    EXPECT_EQ(store.Record(0)->colors.backColors, (std::vector<ColorRef>{100, 0x55, 100, kBack}));

    // After column 0 is erased only three columns remain, so index 3 is refused.
    EXPECT_TRUE(store.EraseColumn(0));
    EXPECT_FALSE(store.EraseColumn(3));
    EXPECT_EQ(store.Text(2, 0), "");
    EXPECT_EQ(store.Text(2, 1), "c2");
    EXPECT_EQ(store.Image(2, 1), 12);
    EXPECT_EQ(store.Record(2)->colors.backColors, (std::vector<ColorRef>{0x55, 102, kBack}));

    // Without columns no row can be made; the rows there are keep records.
    while (store.ColumnCount() > 0)
        store.EraseColumn(0);
    EXPECT_EQ(store.RowCount(), 3);
    EXPECT_EQ(store.Record(0)->colors.ColumnCount(), 0u);
    // With no columns, InsertRow refuses and returns -1.
    EXPECT_EQ(store.InsertRow(0, "x", -1, kText, kBack), -1);
}

TEST(GridRowStore, CellsOutsideTheRowsAndColumnsAreRefused) {
    GridRowStore store = ThreeRows();
    for (const auto& [row, col] :
         std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_FALSE(store.SetText(row, col, "x"));
        EXPECT_FALSE(store.SetImage(row, col, 1));
        EXPECT_EQ(store.Text(row, col), "");
        EXPECT_EQ(store.Image(row, col), -1);
    }
    EXPECT_EQ(store.Record(3), nullptr);
    EXPECT_EQ(store.Record(-1), nullptr);
    // Clear removes the rows but keeps the columns.
    store.Clear();
    EXPECT_EQ(store.RowCount(), 0);
    EXPECT_EQ(store.ColumnCount(), 2);
}

TEST(GridRowStore, BackgroundColoursOfACellARowAColumnOrEverything) {
    struct Case {
        int row, col;
        std::vector<std::vector<ColorRef>> expected; // per row
    };
    const ColorRef w = kBack;
    // A negative or out-of-range row means every row, and a negative or out-of-range column means
    // the whole row.
    const std::vector<Case> cases = {
        {1, 0, {{w, w}, {7, w}, {w, w}}},   // one cell
        {1, -1, {{w, w}, {7, 7}, {w, w}}},  // the whole row
        {1, 2, {{w, w}, {7, 7}, {w, w}}},   // a column outside: the whole row
        {-1, 1, {{w, 7}, {w, 7}, {w, 7}}},  // that column of every row
        {3, 1, {{w, 7}, {w, 7}, {w, 7}}},   // a row outside: every row
        {-1, -1, {{7, 7}, {7, 7}, {7, 7}}}, // every cell
    };
    for (const Case& c : cases) {
        GridRowStore store = ThreeRows();
        // Every colour is reset to white so that only SetBackColor's change shows.
        for (int row = 0; row < 3; ++row)
            store.Record(row)->colors.backColors.assign(2, w);
        store.SetBackColor(c.row, c.col, 7);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(store.Record(row)->colors.backColors,
                      c.expected[static_cast<std::size_t>(row)])
                << "SetBackColor(" << c.row << ", " << c.col << ") row " << row;
    }
}

TEST(GridRowStore, InsertsManyRowsAtTheirPlacesInOneStep) {
    // GridRow takes the texts, the first column's image, the text colour and the background colour
    // (200 here).
    auto rowsNamed = [](const std::vector<std::string>& names) {
        std::vector<GridRow> rows;
        for (const std::string& name : names)
            rows.emplace_back(std::vector<std::string>{name, name + "2"}, 7, kText, 200);
        return rows;
    };
    const struct {
        const char* what;
        std::vector<int> places;
        std::vector<std::string> names;
        bool ok;
        std::vector<std::string> firstColumn; // afterwards
    } cases[] = {
        {"appended", {3, 3}, {"x", "y"}, true, {"a", "b", "c", "x", "y"}},
        {"at the start, in their order", {0, 0}, {"x", "y"}, true, {"x", "y", "a", "b", "c"}},
        {"spread", {0, 2, 2, 3}, {"w", "x", "y", "z"}, true, {"w", "a", "b", "x", "y", "c", "z"}},
        {"none", {}, {}, true, {"a", "b", "c"}},
        {"places not ascending", {2, 1}, {"x", "y"}, false, {"a", "b", "c"}},
        {"place past the end", {4}, {"x"}, false, {"a", "b", "c"}},
        {"negative place", {-1}, {"x"}, false, {"a", "b", "c"}},
        {"a place short", {1}, {"x", "y"}, false, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridRowStore store = ThreeRows();
        // A refused batch leaves the store unchanged.
        EXPECT_EQ(store.InsertRows(c.places, rowsNamed(c.names)), c.ok);
        std::vector<std::string> firstColumn;
        for (const std::string& line : Dump(store))
            firstColumn.push_back(line.substr(0, line.find(',')));
        EXPECT_EQ(firstColumn, c.firstColumn);
    }

    // Many rows in two places (merged in one pass rather than inserted one by
    // one): the same result.
    {
        GridRowStore store = ThreeRows();
        std::vector<int> places;
        std::vector<std::string> names;
        std::vector<std::string> expected{"a", "b", "c"};
        for (int i = 0; i < 70; ++i) {
            places.push_back(i < 35 ? 0 : 3);
            names.push_back("n" + std::to_string(i));
            // The expected order puts the first 35 rows at the front in the order given and
            // appends the rest.
            expected.insert(i < 35 ? expected.begin() + i : expected.end(), names.back());
        }
        ASSERT_TRUE(store.InsertRows(places, rowsNamed(names)));
        std::vector<std::string> firstColumn;
        for (const std::string& line : Dump(store))
            firstColumn.push_back(line.substr(0, line.find(',')));
        EXPECT_EQ(firstColumn, expected);
    }

    // An added row keeps its cells and record; the old rows keep theirs.
    GridRowStore store = ThreeRows();
    ASSERT_TRUE(store.InsertRows({1}, rowsNamed({"x"})));
    EXPECT_EQ(Dump(store), (std::vector<std::string>{"a,a2|0,10|100|-", "x,x2|7,-1|200|-",
                                                     "b,b2|1,11|101|x", "c,c2|2,12|102|-"}));

    // A row of another column count is refused.
    std::vector<GridRow> wide;
    // A row of three texts against two columns is refused, and the row count stays at 4.
    wide.emplace_back(std::vector<std::string>{"x", "y", "z"}, 0, kText, kBack);
    EXPECT_FALSE(store.InsertRows({0}, std::move(wide)));
    EXPECT_EQ(store.RowCount(), 4);
}

TEST(GridRow, CellsInOneBlockKeepEveryTextAndImage) {
    const std::string withNul("a\0b", 3);
    const std::string longText(70000, 'L');
    // Image 2 belongs to column 0 only. The embedded NUL and the 70000-character text check that
    // lengths, not terminators, mark where each cell ends.
    GridRow row({"", "time", withNul}, 2, kText, kBack);
    auto cells = [&row] {
        std::vector<std::string> texts;
        for (int col = 0; col < row.ColumnCount(); ++col)
            texts.push_back(std::string(row.Text(col)) + "/" + std::to_string(row.Image(col)));
        return texts;
    };
    EXPECT_EQ(cells(), (std::vector<std::string>{"/2", "time/-1", withNul + "/-1"}));

    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> cells;
    } steps[] = {
        {"a longer text",
         [&] { row.SetText(1, longText); },
         {"/2", longText + "/-1", withNul + "/-1"}},
        {"a shorter one", [&] { row.SetText(1, "t"); }, {"/2", "t/-1", withNul + "/-1"}},
        {"an image", [&] { row.SetImage(2, 9); }, {"/2", "t/-1", withNul + "/9"}},
        {"a column in the middle",
         [&] { row.InsertColumn(1, kText, 0x42); },
         {"/2", "/-1", "t/-1", withNul + "/9"}},
        {"a column at the end",
         [&] { row.InsertColumn(4, kText, 0x43); },
         {"/2", "/-1", "t/-1", withNul + "/9", "/-1"}},
        {"the first column erased",
         [&] { row.EraseColumn(0); },
         {"/-1", "t/-1", withNul + "/9", "/-1"}},
        {"outside the cells: nothing changes",
         [&] {
             // Column 7 and column -1 lie outside, column 4 is past the last of 0..3, and a row
             // refuses an insert at 6, beyond its count of 4, where the store would append.
             row.SetText(7, "x");
             row.SetImage(-1, 3);
             row.EraseColumn(4);
             row.InsertColumn(6, kText, kBack);
         },
         {"/-1", "t/-1", withNul + "/9", "/-1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(cells(), step.cells);
        // The row's colours keep one entry per column after every step.
        EXPECT_EQ(row.record.colors.ColumnCount(), static_cast<std::size_t>(row.ColumnCount()));
    }
    // {kBack x3} becomes {kBack, 0x42, kBack, kBack}, then gains 0x43 at the end, then loses
    // column 0.
    EXPECT_EQ(row.record.colors.backColors, (std::vector<ColorRef>{0x42, kBack, kBack, 0x43}));
    EXPECT_EQ(row.Text(-1), "");
    EXPECT_EQ(row.Image(4), -1);
}
