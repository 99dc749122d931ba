// Columns from a column string, colour records kept in step with the
// columns, rows and row states, through the real control.
#include "tests/reportlist/gui_harness.h"

namespace {

// A column as read back from the control, so one call yields heading, width and alignment
// together.
struct ColumnInfo {
    std::string heading;
    int width;
    wxListColumnFormat align;
};

// The mask asks GetColumn for text, width and format, while the width is read separately through
// GetColumnWidth; a failed GetColumn is recorded as a failure, but the item's fields are still
// returned.
ColumnInfo ColumnOf(const CGridListCtrl& list, int col) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
    EXPECT_TRUE(list.GetColumn(col, item));
    return {ToU8(item.GetText()), list.GetColumnWidth(col), item.GetAlign()};
}

constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00FF00;

} // namespace

using GridColumns = GridFixture;

// The lock-record spec yields eight columns; every heading after the first keeps its leading
// blank, and the widths are those the spec gives.
TEST_F(GridColumns, LockRecordColumnStringMakesEightColumns) {
    EXPECT_TRUE(m_list->SetColumnSpec(U8(kLockColumns)));
    ASSERT_EQ(m_list->GetColumnCount(), 8);
    const char* headings[] = {"序号",    " 组号",   " 外机条码号", " 机型",
                              " 锁状态", " 授权码", " 采集时间",   " 采集方法"};
    const int widths[] = {50, 60, 180, 80, 80, 320, 200, 100};
    for (int col = 0; col < 8; ++col) {
        const ColumnInfo info = ColumnOf(*m_list, col);
        EXPECT_EQ(info.heading, headings[col]) << col;
        EXPECT_EQ(info.width, widths[col]) << col;
        // Only columns 2 and 5 are expected left-aligned and editable; the rest are centred and
        // read-only, and the edit alignment follows the column alignment.
        const bool barcodeOrCode = col == 2 || col == 5;
        EXPECT_EQ(info.align, barcodeOrCode ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_CENTRE) << col;
        EXPECT_EQ(m_list->IsColumnEditable(col), barcodeOrCode) << col;
        EXPECT_EQ(m_list->GetColumnEditAlign(col),
                  barcodeOrCode ? EDIT_ALIGN_LEFT : EDIT_ALIGN_CENTER)
            << col;
    }
}

// A piece holding only a heading gets width 100, left alignment and is editable.
TEST_F(GridColumns, EmptyPiecesAndFieldsAreDropped) {
    // Two semicolons in a row and a trailing one add nothing.
    EXPECT_TRUE(m_list->SetColumnSpec("A;;B;"));
    ASSERT_EQ(m_list->GetColumnCount(), 2);
    for (int col = 0; col < 2; ++col) {
        EXPECT_EQ(ColumnOf(*m_list, col).width, 100);
        EXPECT_EQ(ColumnOf(*m_list, col).align, wxLIST_FORMAT_LEFT);
        EXPECT_TRUE(m_list->IsColumnEditable(col));
    }
    EXPECT_EQ(ColumnOf(*m_list, 1).heading, "B");

    // A single heading without commas.
    EXPECT_TRUE(m_list->SetColumnSpec(U8("机型")));
    ASSERT_EQ(m_list->GetColumnCount(), 1);
    EXPECT_EQ(ColumnOf(*m_list, 0).heading, "机型");
    EXPECT_EQ(ColumnOf(*m_list, 0).width, 100);
    EXPECT_TRUE(m_list->IsColumnEditable(0));

    // Two commas are one separator; leading blanks of a heading are kept.
    EXPECT_TRUE(m_list->SetColumnSpec("  Model,,80"));
    EXPECT_EQ(ColumnOf(*m_list, 0).heading, "  Model");
    EXPECT_EQ(ColumnOf(*m_list, 0).width, 80);
}

TEST_F(GridColumns, AlignmentCodesAndEditableFlags) {
    // Fields are heading, width, alignment code, editable flag: code 1 centres, 2 right-aligns, 7
    // falls back to left; flag 0 makes a column read-only, while 1 or no flag leaves it editable.
    EXPECT_TRUE(m_list->SetColumnSpec("C,70,1,0; R,70,2; L,70,7,1; Z,70,0,0"));
    ASSERT_EQ(m_list->GetColumnCount(), 4);
    EXPECT_EQ(ColumnOf(*m_list, 0).align, wxLIST_FORMAT_CENTRE);
    EXPECT_EQ(ColumnOf(*m_list, 1).align, wxLIST_FORMAT_RIGHT);
    EXPECT_EQ(ColumnOf(*m_list, 2).align, wxLIST_FORMAT_LEFT);
    // The edit alignment follows the alignment code, so the right-aligned column also edits on the
    // right.
    EXPECT_EQ(m_list->GetColumnEditAlign(1), EDIT_ALIGN_RIGHT);
    EXPECT_FALSE(m_list->IsColumnEditable(0));
    EXPECT_TRUE(m_list->IsColumnEditable(1));
    EXPECT_TRUE(m_list->IsColumnEditable(2));
    EXPECT_FALSE(m_list->IsColumnEditable(3));
    // Indexes past the last column or negative ones report "not editable" rather than failing.
    EXPECT_FALSE(m_list->IsColumnEditable(4)) << "no such column";
    EXPECT_FALSE(m_list->IsColumnEditable(-1));
}

TEST_F(GridColumns, EditableFlagsFollowTheColumnsMade) {
    // The piece "," makes no column; the flags of the columns after it stay
    // with their columns.
    EXPECT_TRUE(m_list->SetColumnSpec(",;A,60,0,0;B,60"));
    ASSERT_EQ(m_list->GetColumnCount(), 2);
    EXPECT_EQ(ColumnOf(*m_list, 0).heading, "A");
    EXPECT_FALSE(m_list->IsColumnEditable(0));
    EXPECT_TRUE(m_list->IsColumnEditable(1));
}

// A spec that makes no column returns false, yet still removes the old columns and rows.
TEST_F(GridColumns, ColumnStringWithoutColumnsLeavesNothing) {
    Columns("A;B");
    AddRow({"1", "2"});
    EXPECT_FALSE(m_list->SetColumnSpec(""));
    EXPECT_EQ(m_list->GetColumnCount(), 0);
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 0);
    EXPECT_FALSE(m_list->SetColumnSpec(";;,;"));
    EXPECT_EQ(m_list->GetColumnCount(), 0);
    // And no row can be made without a column.
    EXPECT_EQ(m_list->InsertRow(0, "x", -1), -1);
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 0);
}

// Resetting the spec drops every row; a row added afterwards gets one window-colour entry per new
// column, so B's red from the old spec does not carry over.
TEST_F(GridColumns, SettingTheColumnsAgainDeletesEveryRow) {
    Columns(kLockColumns);
    AddRow({"1", "0", "1234567890123456"});
    AddRow({"2", "0", "1234567890123457"});
    m_list->SetCellBkColor(1, -1, kRed, false);
    Columns("A;B;C");
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 0);
    EXPECT_EQ(m_list->GetColumnCount(), 3);
    AddRow({"x", "y", "z"});
    ASSERT_NE(m_list->GetRowRecord(0), nullptr);
    EXPECT_EQ(m_list->GetRowRecord(0)->colors.backColors, std::vector<ColorRef>(3, WindowColour()));
}

TEST_F(GridColumns, ColourEntriesFollowColumnInsertionAndDeletion) {
    Columns("A;B;C");
    for (int i = 0; i < 3; ++i)
        AddRow({"a", "b", "c"});
    // Row -1 applies a colour down a whole column: red for B, green for C in every row.
    m_list->SetCellBkColor(-1, 1, kRed, false);
    m_list->SetCellBkColor(-1, 2, kGreen, false);

    // A column between A and B: a default cell there, the others unmoved.
    EXPECT_EQ(m_list->InsertColumn(1, "New", 0, 50, -1), 1);
    ASSERT_EQ(m_list->GetColumnCount(), 4);
    for (int row = 0; row < 3; ++row) {
        const GridRowColors& colors = m_list->GetRowRecord(row)->colors;
        EXPECT_EQ(colors.backColors,
                  (std::vector<ColorRef>{WindowColour(), WindowColour(), kRed, kGreen}));
        // Text colours stay at the window text colour in all four columns, the inserted one
        // included.
        EXPECT_EQ(colors.textColors, std::vector<ColorRef>(4, WindowTextColour()));
        EXPECT_EQ(Cell(row, 2), "b") << "texts moved right with their column";
    }

    // Deleting it removes exactly that entry.
    EXPECT_TRUE(m_list->DeleteColumn(1));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_list->GetRowRecord(row)->colors.backColors,
                  (std::vector<ColorRef>{WindowColour(), kRed, kGreen}));

    // Refused columns change no record.
    EXPECT_FALSE(m_list->DeleteColumn(3));
    EXPECT_FALSE(m_list->DeleteColumn(-1));
    EXPECT_EQ(m_list->InsertColumn(-1, "Bad", 0, 50, -1), -1);
    EXPECT_EQ(m_list->GetRowRecord(0)->colors.ColumnCount(), 3u);

    // A column past the end is appended.
    EXPECT_EQ(m_list->InsertColumn(99, "End", 0, 50, -1), 3);
    EXPECT_EQ(m_list->GetRowRecord(2)->colors.backColors.back(), WindowColour());

    // Deleting column 0 moves the row colour wx shows to the new first cell.
    EXPECT_TRUE(m_list->DeleteColumn(0));
    EXPECT_EQ(m_list->GetItemBackgroundColour(0), wxColour(255, 0, 0));
}

// Rows survive losing every column, but their colour records shrink to zero entries.
TEST_F(GridColumns, DeleteAllColumnsKeepsRowsWithEmptyRecords) {
    Columns("A;B");
    AddRow({"1", "2"});
    EXPECT_TRUE(m_list->DeleteAllColumns());
    EXPECT_EQ(m_list->GetColumnCount(), 0);
    EXPECT_EQ(m_list->GetRowRecord(0)->colors.ColumnCount(), 0u);
}

// wxListCtrl's own row methods would bypass the row store; on a
// CGridListCtrl they do not compile.
template <class List>
concept HasBypassingRowMethods = requires(List& list) {
    // Each requires-expression is a call wxListCtrl accepts; joined by ||, the concept holds if
    // any one of them compiles.
    list.SetItemText(0L, wxString());
}
|| requires(List& list) {
    list.SetItemBackgroundColour(0L, wxColour());
}
|| requires(List& list) {
    list.InsertItem(0L, wxString());
}
|| requires(List& list, wxListItem& item) {
    list.InsertItem(item);
}
|| requires(List& list, wxListItem& item) {
    list.SetItem(item);
}
|| requires(List& list) {
    list.SetItemImage(0L, 0);
}
|| requires(List& list) {
    list.SetItemData(0L, 0L);
}
|| requires(List& list) {
    list.SetItemCount(0L);
};
// The positive check keeps the concept honest: were it false for every type, the negative assert
// below would pass for nothing.
static_assert(HasBypassingRowMethods<wxListCtrl>);
static_assert(!HasBypassingRowMethods<CGridListCtrl>);

using GridRows = GridFixture;

// An index past the end appends (50 becomes 1), a negative one is refused with -1, and the return
// value is the row's final index.
TEST_F(GridRows, InsertRowMakesARecordAndAppendsPastTheEnd) {
    Columns("A;B;C");
    EXPECT_EQ(m_list->InsertRow(0, "first", -1), 0);
    EXPECT_EQ(m_list->InsertRow(50, "last", -1), 1);
    EXPECT_EQ(m_list->InsertRow(0, "new first", -1), 0);
    EXPECT_EQ(m_list->InsertRow(-1, "refused", -1), -1);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"new first", "first", "last"}));
    for (int row = 0; row < 3; ++row) {
        const GridRowRecord* record = m_list->GetRowRecord(row);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->colors.backColors, std::vector<ColorRef>(3, WindowColour()));
        EXPECT_EQ(record->colors.textColors, std::vector<ColorRef>(3, WindowTextColour()));
        EXPECT_FALSE(record->checked);
    }
    // Image -1 means none; the third argument of InsertRow sets the image of column 0.
    EXPECT_EQ(m_list->GetCellImage(0, 0), -1);
    EXPECT_EQ(m_list->InsertRow(3, "with image", 2), 3);
    EXPECT_EQ(m_list->GetCellImage(3, 0), 2);
}

TEST_F(GridRows, InsertingARowKeepsSelectionAndFocusOnTheirRows) {
    Columns("A;B");
    for (int i = 0; i < 4; ++i)
        AddRow({std::to_string(i), "x"});
    m_list->SetRowStates(0, RS_SELECTED);
    m_list->SetRowStates(1, RS_SELECTED);
    m_list->SetRowStates(3, RS_SELECTED | RS_FOCUSED | RS_CHECKED);
    m_list->SetCellBkColor(3, -1, 0x0000FF, false);

    // States move with their rows: old row 1 ends up at 2 still selected, old row 3 at 4 keeps
    // selected, checked, focused and its background, and the new row carries no state.
    ASSERT_EQ(m_list->InsertRow(1, "new", -1), 1);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"0", "new", "1", "2", "3"}));
    EXPECT_EQ(m_list->GetRowStates(0), RS_SELECTED | RS_UNCHECKED | RS_UNFOCUSED);
    EXPECT_EQ(m_list->GetRowStates(1), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);
    EXPECT_EQ(m_list->GetRowStates(2), RS_SELECTED | RS_UNCHECKED | RS_UNFOCUSED);
    EXPECT_EQ(m_list->GetRowStates(3), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);
    EXPECT_EQ(m_list->GetRowStates(4), RS_SELECTED | RS_CHECKED | RS_FOCUSED);
    // 0x0000FF as a ColorRef appears as pure red on the wx side.
    EXPECT_EQ(m_list->GetItemBackgroundColour(4), wxColour(255, 0, 0));
    // Only column 0 takes the inserted text; every other cell of the new row is empty.
    EXPECT_EQ(Cell(1, 1), "") << "the new row's other cells are empty";

    // At the top, under a single selection.
    Make(kLvsSingleSel);
    Columns("A");
    AddRow({"a"});
    AddRow({"b"});
    m_list->SetRowStates(0, RS_SELECTED | RS_FOCUSED);
    ASSERT_EQ(m_list->InsertRow(0, "top", -1), 0);
    EXPECT_EQ(m_list->GetRowStates(0) & (RS_SELECTED | RS_FOCUSED), 0);
    EXPECT_EQ(m_list->GetRowStates(1) & (RS_SELECTED | RS_FOCUSED), RS_SELECTED | RS_FOCUSED);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 1);
}

// Setters refuse any row or column outside the list and return false; GetCellImage answers -1
// there instead of failing.
TEST_F(GridRows, CellTextAndImagesOutsideTheListAreRefused) {
    Columns("A;B");
    AddRow({"1", "2"});
    EXPECT_TRUE(m_list->SetCellText(0, 1, "x"));
    EXPECT_EQ(Cell(0, 1), "x");
    EXPECT_FALSE(m_list->SetCellText(1, 0, "x"));
    EXPECT_FALSE(m_list->SetCellText(0, 2, "x"));
    EXPECT_FALSE(m_list->SetCellText(-1, 0, "x"));
    EXPECT_TRUE(m_list->SetCellImage(0, 1, 3));
    EXPECT_EQ(m_list->GetCellImage(0, 1), 3);
    EXPECT_FALSE(m_list->SetCellImage(0, 5, 3));
    EXPECT_EQ(m_list->GetCellImage(0, 5), -1);
    EXPECT_EQ(m_list->GetCellImage(7, 0), -1);
    EXPECT_TRUE(m_list->IsValidRow(0));
    EXPECT_FALSE(m_list->IsValidRow(1));
    EXPECT_FALSE(m_list->IsValidRow(-1));
}

// DeleteRows returns how many rows it removed; the survivors keep their records, and a second call
// on no selection returns 0.
TEST_F(GridRows, DeleteSelectedRowsDeletesExactlyThoseAndCountsThem) {
    Columns("A");
    for (int i = 0; i < 6; ++i)
        AddRow({std::to_string(i)});
    for (int row : {1, 3, 4})
        m_list->SetRowStates(row, RS_SELECTED);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 3);
    EXPECT_EQ(m_list->DeleteRows(RS_SELECTED), 3);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"0", "2", "5"}));
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 0);
    EXPECT_EQ(m_list->DeleteRows(RS_SELECTED), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(m_list->GetRowRecord(row), nullptr);
}

// Deleting from an empty list returns 0, both before any row is added and after all are gone.
TEST_F(GridRows, DeleteAllRowsCountsThemAndAnEmptyListGivesZero) {
    Columns("A");
    EXPECT_EQ(m_list->DeleteRows(RS_ALL), 0);
    for (int i = 0; i < 4; ++i)
        AddRow({std::to_string(i)});
    EXPECT_EQ(m_list->DeleteRows(RS_ALL), 4);
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->DeleteRows(RS_ALL), 0);
}

// Rows 0 (selected, focused) and 2 (selected, checked): a mask matches a row only when every bit
// holds, so UNCHECKED|UNFOCUSED matches rows 1, 3, 4, giving 3; SELECTED|UNSELECTED can never
// hold; 0 matches nothing, and RS_ALL matches everything whatever else is set.
TEST_F(GridRows, RowCountByStates) {
    Columns("A");
    for (int i = 0; i < 5; ++i)
        AddRow({std::to_string(i)});
    m_list->SetRowStates(0, RS_SELECTED | RS_FOCUSED);
    m_list->SetRowStates(2, RS_SELECTED | RS_CHECKED);
    EXPECT_EQ(m_list->GetRowCount(0), 0);
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 5);
    EXPECT_EQ(m_list->GetRowCount(RS_ALL | RS_SELECTED), 5) << "RS_ALL matches every row";
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 2);
    EXPECT_EQ(m_list->GetRowCount(RS_UNSELECTED), 3);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED | RS_FOCUSED), 1);
    EXPECT_EQ(m_list->GetRowCount(RS_CHECKED), 1);
    EXPECT_EQ(m_list->GetRowCount(RS_UNCHECKED | RS_UNFOCUSED), 3);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED | RS_UNSELECTED), 0);
}

// Each state is a pair of bits with exactly one set per row; selection also reaches wx's own item
// state.
TEST_F(GridRows, RowStatesDescribeEachRowWithOneBitOfEachPair) {
    Columns("A");
    AddRow({"0"});
    AddRow({"1"});
    EXPECT_EQ(m_list->GetRowStates(0), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);
    EXPECT_TRUE(m_list->SetRowStates(0, RS_SELECTED | RS_CHECKED | RS_FOCUSED));
    EXPECT_EQ(m_list->GetRowStates(0), RS_SELECTED | RS_CHECKED | RS_FOCUSED);
    EXPECT_TRUE(m_list->GetItemState(0, wxLIST_STATE_SELECTED));
    EXPECT_TRUE(m_list->SetRowStates(0, RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED));
    EXPECT_EQ(m_list->GetRowStates(0), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);

    // A mask of 0 is refused; RS_ALL is accepted though it changes nothing; rows outside the list
    // are refused, and reading one gives the all-off triple.
    EXPECT_FALSE(m_list->SetRowStates(0, 0));
    EXPECT_TRUE(m_list->SetRowStates(0, RS_ALL)) << "no change asked, none failed";
    EXPECT_FALSE(m_list->SetRowStates(2, RS_SELECTED));
    EXPECT_FALSE(m_list->SetRowStates(-1, RS_CHECKED));
    EXPECT_EQ(m_list->GetRowStates(9), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);

    // RowStatesMatch applies the same matching rules as GetRowCount.
    EXPECT_FALSE(m_list->RowStatesMatch(0, 0));
    EXPECT_TRUE(m_list->RowStatesMatch(0, RS_ALL));
    EXPECT_TRUE(m_list->RowStatesMatch(0, RS_UNSELECTED | RS_UNFOCUSED));
    EXPECT_FALSE(m_list->RowStatesMatch(0, RS_SELECTED | RS_UNFOCUSED));
}

// The first argument picks rows, the second is applied and the result counts the rows touched; 0
// in either gives 0. With all four selected and row 1 then unselected, rows 0, 2, 3 become checked
// and unselected: 3.
TEST_F(GridRows, SetAllRowStatesAppliesToMatchingRowsAndCountsThem) {
    Columns("A");
    for (int i = 0; i < 4; ++i)
        AddRow({std::to_string(i)});
    EXPECT_EQ(m_list->SetAllRowStates(0, RS_SELECTED), 0);
    EXPECT_EQ(m_list->SetAllRowStates(RS_ALL, 0), 0);
    EXPECT_EQ(m_list->SetAllRowStates(RS_ALL, RS_SELECTED), 4);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 4);
    m_list->SetRowStates(1, RS_UNSELECTED);
    EXPECT_EQ(m_list->SetAllRowStates(RS_SELECTED, RS_CHECKED | RS_UNSELECTED), 3);
    EXPECT_EQ(m_list->GetRowCount(RS_CHECKED), 3);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 0);
    EXPECT_EQ(m_list->GetRowStates(1) & RS_CHECKED, 0);
}

// With selectNext, the row that slides into the deleted index is selected; here "2" takes index 1.
TEST_F(GridRows, DeleteRowSelectsTheRowThatTakesItsPlace) {
    Columns("A");
    for (int i = 0; i < 4; ++i)
        AddRow({std::to_string(i)});
    m_list->SetRowStates(1, RS_SELECTED | RS_FOCUSED);
    EXPECT_TRUE(m_list->DeleteRow(1, true));
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"0", "2", "3"}));
    EXPECT_EQ(m_list->GetRowStates(1) & RS_SELECTED, RS_SELECTED) << "row \"2\" took the place";
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 1);

    // The last row has no successor; nothing else is selected.
    m_list->SetAllRowStates(RS_ALL, RS_UNSELECTED);
    // Deleting the last row (index 2, "3") has no successor to select.
    EXPECT_TRUE(m_list->DeleteRow(2, true));
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 0);

    // No row to delete: nothing is deleted, nothing selected.
    EXPECT_FALSE(m_list->DeleteRow(-1, true));
    EXPECT_FALSE(m_list->DeleteRow(5, true));
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 2);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 0);

    // Without selectNext nothing gets selected.
    EXPECT_TRUE(m_list->DeleteRow(0, false));
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 0);
}

// A single-selection list follows the same rule: deleting the selected top row selects the one
// that moves up.
TEST_F(GridRows, SingleSelectionListDeletesAndSelectsTheNextRow) {
    Make(kLvsSingleSel);
    Columns("A");
    for (int i = 0; i < 3; ++i)
        AddRow({std::to_string(i)});
    m_list->SetRowStates(0, RS_SELECTED | RS_FOCUSED);
    EXPECT_TRUE(m_list->DeleteRow(0, true));
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(m_list->GetRowStates(0) & RS_SELECTED, RS_SELECTED);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 1);
}

// wxListCtrl's own deletion calls still keep the row store in step: after DeleteItem(0) the moved
// row still has a record, and ClearAll removes the columns as well as the rows.
TEST_F(GridRows, BaseDeletionCallsOnTheControlFreeRecordsToo) {
    Columns("A");
    AddRow({"0"});
    AddRow({"1"});
    EXPECT_TRUE(m_list->DeleteItem(0));
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_NE(m_list->GetRowRecord(0), nullptr);
    EXPECT_TRUE(m_list->DeleteAllItems());
    EXPECT_EQ(m_list->GetItemCount(), 0);
    AddRow({"2"});
    m_list->ClearAll();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetColumnCount(), 0);
}
