// Sorting by a header click: typed comparison of the cell texts, the
// direction toggling, the rows' state, colours and images moving with them,
// and the parent's notification.
#include "tests/reportlist/gui_harness.h"

namespace {

using Texts = std::vector<std::string>;

} // namespace

// The sort tests fill a two-column list. The second column records each row's original index, so a
// test can see where rows moved.
class GridSort : public GridFixture {
protected:
    // One column "V" holding these texts, row i's second column "i".
    void Fill(const Texts& values) {
        Columns("V;Row");
        for (size_t i = 0; i < values.size(); ++i)
            AddRow({values[i], std::to_string(i)});
    }
    // Each recorded sort notification carries the column in wParam and, in lParam, 1 for ascending
    // or 0 for descending, as HeaderClicksToggleTheDirection checks.
    std::vector<Notification> Sorted() const { return Notifications(WM_GRID_SORTED); }
};

TEST_F(GridSort, HeaderClicksToggleTheDirection) {
    Fill({"b", "c", "a"});
    ClickHeader(0);
    EXPECT_EQ(ColumnTexts(0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(m_list->GetSortColumn(), 0);
    EXPECT_TRUE(m_list->IsSortAscending());
    // A click on the column that is already sorted reverses its direction. Each further click
    // reverses it again.
    ClickHeader(0);
    EXPECT_EQ(ColumnTexts(0), (Texts{"c", "b", "a"}));
    EXPECT_FALSE(m_list->IsSortAscending());
    ClickHeader(0);
    EXPECT_EQ(ColumnTexts(0), (Texts{"a", "b", "c"}));

    // Another column starts ascending.
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1), (Texts{"0", "1", "2"}));
    EXPECT_EQ(m_list->GetSortColumn(), 1);
    EXPECT_TRUE(m_list->IsSortAscending());

    // Four clicks give four notifications: column 0 ascending, descending and ascending again,
    // then column 1 ascending.
    const auto sorted = Sorted();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].wParam, 0);
    EXPECT_EQ(sorted[0].lParam, 1);
    EXPECT_EQ(sorted[1].lParam, 0);
    EXPECT_EQ(sorted[2].lParam, 1);
    EXPECT_EQ(sorted[3].wParam, 1);
    EXPECT_EQ(sorted[3].lParam, 1);
}

TEST_F(GridSort, EditsAndNewRowsClearTheSortMark) {
    Fill({"2", "1", "3"});
    ClickHeader(0);
    // Changing any cell, even one outside the sorted column, clears the mark. The next click then
    // starts ascending instead of reversing.
    m_list->SetCellText(0, 1, "x");
    EXPECT_EQ(m_list->GetSortColumn(), -1);
    ClickHeader(0);
    EXPECT_TRUE(m_list->IsSortAscending()) << "after SetCellText the click sorts ascending";

    m_list->InsertRow(3, "0", -1);
    EXPECT_EQ(m_list->GetSortColumn(), -1);
    ClickHeader(0);
    // InsertRow also clears the mark. The click sorts ascending and puts the new "0" first.
    EXPECT_EQ(ColumnTexts(0), (Texts{"0", "1", "2", "3"}));

    // Colouring and deleting keep the mark, so the next click reverses.
    m_list->SetCellBkColor(0, -1, 0x0000FF, true);
    m_list->DeleteRow(3, false);
    EXPECT_EQ(m_list->GetSortColumn(), 0);
    ClickHeader(0);
    // After row 3 is deleted, three rows remain, and the kept mark makes the click reverse them to
    // descending.
    EXPECT_EQ(ColumnTexts(0), (Texts{"2", "1", "0"}));

    // Disabling header sorting clears it too.
    m_list->EnableHeaderSort(false);
    // Disabling header sorting resets both the mark to -1 and the direction to ascending.
    EXPECT_EQ(m_list->GetSortColumn(), -1);
    EXPECT_TRUE(m_list->IsSortAscending());
}

TEST_F(GridSort, AnInPlaceEditThatChangesACellClearsTheSortMark) {
    Fill({"2", "1"});
    m_list->EnableCellEditing(true);
    ClickHeader(0);
    ClickHeader(0);
    EXPECT_FALSE(m_list->IsSortAscending());
    ASSERT_TRUE(m_list->StartCellEdit(0, 1));
    TypeIntoEditor("changed");
    // An in-place commit with changed text clears the mark just as SetCellText does, even though
    // the edit is in column 1, not the sorted column.
    EXPECT_TRUE(m_list->EndCellEdit(true));
    EXPECT_EQ(m_list->GetSortColumn(), -1);
    ClickHeader(0);
    EXPECT_TRUE(m_list->IsSortAscending());
}

TEST_F(GridSort, HexadecimalValuesDecide) {
    Fill({"10", "9", "A"});
    m_list->SortByColumn(0, true);
    // Read as hexadecimal, the values are 16, 9 and 10, which gives the order "9", "A", "10".
    EXPECT_EQ(ColumnTexts(0), (Texts{"9", "A", "10"}));
    m_list->SortByColumn(0, false);
    EXPECT_EQ(ColumnTexts(0), (Texts{"10", "A", "9"}));
}

TEST_F(GridSort, DecimalsAndPercentages) {
    Fill({"1.5", "12.5%", "3"});
    m_list->SortByColumn(0, true);
    // Compared as numbers, 1.5 < 3 < 12.5, and the percent sign does not stop "12.5%" being read
    // as 12.5.
    EXPECT_EQ(ColumnTexts(0), (Texts{"1.5", "3", "12.5%"}));
}

TEST_F(GridSort, NegativeIntegersSortAfterPositiveOnes) {
    Fill({"-1", "2"});
    m_list->SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(0), (Texts{"2", "-1"}));
}

TEST_F(GridSort, EmptyCellsComeFirstAscendingAndLastDescending) {
    Fill({"b", "", "a", ""});
    m_list->SortByColumn(0, true);
    // Empty texts rank lowest, so descending reverses the whole order and the empty cells move to
    // the end.
    EXPECT_EQ(ColumnTexts(0), (Texts{"", "", "a", "b"}));
    m_list->SortByColumn(0, false);
    EXPECT_EQ(ColumnTexts(0), (Texts{"b", "a", "", ""}));
}

TEST_F(GridSort, RecordViewTimesSortChronologically) {
    Fill({"2008-01-02 10:11:12", "2007-12-31 23:59:59", "2008-01-02 09:11:12",
          "2010-06-01 00:00:00"});
    m_list->SortByColumn(0, true);
    // The dates from two different years and the two times on the same day both sort in time
    // order.
    EXPECT_EQ(ColumnTexts(0), (Texts{"2007-12-31 23:59:59", "2008-01-02 09:11:12",
                                     "2008-01-02 10:11:12", "2010-06-01 00:00:00"}));
}

TEST_F(GridSort, LogViewTimesSortChronologically) {
    // Compared as code page 936 bytes these would sort 10 < 2 < 9 by month as
    // text; as dates they sort by time.
    Fill({"2024年10月01日 08:00:00", "2024年02月01日 08:00:00", "2024年09月30日 23:00:00"});
    m_list->SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(0), (Texts{"2024年02月01日 08:00:00", "2024年09月30日 23:00:00",
                                     "2024年10月01日 08:00:00"}));
}

TEST_F(GridSort, ChineseTextsSortByTheirCodePage936Bytes) {
    // 已 (D2 D1) before 未 (CE B4) would be the UTF-8 order; code page 936
    // puts 未 first.
    Fill({"已解锁", "未解锁", "已解锁"});
    m_list->SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(0), (Texts{"未解锁", "已解锁", "已解锁"}));
}

TEST_F(GridSort, TextsCodePage936CannotHoldStillSortAndStayUnchanged) {
    // The emoji has no code page 936 form; it sorts as "?" (0x3F), below the
    // letters, and the cell keeps its text.
    Fill({"b", "\xF0\x9F\x98\x80", "a"});
    m_list->SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(0), (Texts{"\xF0\x9F\x98\x80", "a", "b"}));
}

TEST_F(GridSort, SixteenDigitBarcodesSortByValue) {
    Fill({"6901234567890128", "6901234567890123", "1000000000000000", "6901234567890125",
          "0000000000000009"});
    m_list->SortByColumn(0, true);
    // Leading zeros do not change the value, so "0000000000000009" sorts first.
    EXPECT_EQ(ColumnTexts(0), (Texts{"0000000000000009", "1000000000000000", "6901234567890123",
                                     "6901234567890125", "6901234567890128"}));
}

TEST_F(GridSort, SelectionFocusCheckColoursAndImagesMoveWithTheirRows) {
    Columns("V;W");
    for (const char* v : {"c", "a", "b"})
        AddRow({v, std::string(v) + "2"});
    m_list->SetRowStates(0, RS_SELECTED | RS_FOCUSED | RS_CHECKED);
    // Column -1 colours every cell of the row, as the two-entry backColors check shows. 0x0000FF
    // shows up as wxColour(255, 0, 0), with red in the low byte.
    m_list->SetCellBkColor(0, -1, 0x0000FF, false);
    m_list->SetCellBkColor(1, 1, 0x00FF00, false);
    m_list->SetCellImage(0, 0, 1);
    m_list->SetCellImage(0, 1, 2);
    m_list->SetCellImage(2, 1, 3);

    m_list->SortByColumn(0, true);
    ASSERT_EQ(ColumnTexts(0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(ColumnTexts(1), (Texts{"a2", "b2", "c2"}));
    // Row "c" is now last: selected, focused, checked, red, with its images.
    EXPECT_EQ(m_list->GetRowStates(2), RS_SELECTED | RS_FOCUSED | RS_CHECKED);
    // Rows "a" and "b" carry none of the flags that row "c" had before the sort.
    EXPECT_EQ(m_list->GetRowStates(0), RS_UNSELECTED | RS_UNFOCUSED | RS_UNCHECKED);
    EXPECT_EQ(m_list->GetRowStates(1), RS_UNSELECTED | RS_UNFOCUSED | RS_UNCHECKED);
    EXPECT_EQ(m_list->GetRowRecord(2)->colors.backColors,
              (std::vector<ColorRef>{0x0000FF, 0x0000FF}));
    EXPECT_EQ(m_list->GetItemBackgroundColour(2), wxColour(255, 0, 0));
    EXPECT_EQ(m_list->GetRowRecord(0)->colors.backColors[1], 0x00FF00u) << "row a's green cell";
    EXPECT_EQ(m_list->GetCellImage(2, 0), 1);
    EXPECT_EQ(m_list->GetCellImage(2, 1), 2);
    // Row "b" moved from index 2 to index 1 and took its image with it.
    EXPECT_EQ(m_list->GetCellImage(1, 1), 3);
    EXPECT_EQ(m_list->GetCellImage(0, 1), -1);
    EXPECT_NE(m_list->GetItemBackgroundColour(0), wxColour(255, 0, 0));
}

TEST_F(GridSort, SingleSelectionListKeepsItsSelectionThroughTheSort) {
    Make(kLvsSingleSel);
    Fill({"a", "c", "b", "d"});
    m_list->SetRowStates(0, RS_SELECTED | RS_FOCUSED);
    m_list->SortByColumn(0, false);
    ASSERT_EQ(ColumnTexts(0), (Texts{"d", "c", "b", "a"}));
    // Row "a" ends up last in descending order and is still the single selected row.
    EXPECT_EQ(m_list->GetRowStates(3) & (RS_SELECTED | RS_FOCUSED), RS_SELECTED | RS_FOCUSED);
    EXPECT_EQ(m_list->GetRowCount(RS_SELECTED), 1);
}

TEST_F(GridSort, SortedIsSentForEmptyAndOneRowLists) {
    Columns("V");
    // Sorting an empty list still sends a notification, and so does sorting one row. The second
    // notification, at column 0 descending, is checked below.
    m_list->SortByColumn(0, true);
    AddRow({"x"});
    m_list->SortByColumn(0, false);
    const auto sorted = Sorted();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[1].wParam, 0);
    EXPECT_EQ(sorted[1].lParam, 0);
    EXPECT_EQ(ColumnTexts(0), (Texts{"x"}));
}

TEST_F(GridSort, NothingIsSortedOrSentWhenSortingIsOffOrTheColumnIsBad) {
    Make(kLvsNoSortHeader);
    Fill({"b", "a"});
    ClickHeader(0);
    // With kLvsNoSortHeader, neither a header click nor SortByColumn sorts or notifies.
    m_list->SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(0), (Texts{"b", "a"}));
    EXPECT_TRUE(Sorted().empty());

    m_list->EnableHeaderSort(true);
    // Column 2 is past the last column of "V;Row", and -1 is not a column, so neither call sorts.
    m_list->SortByColumn(2, true);
    m_list->SortByColumn(-1, true);
    EXPECT_TRUE(Sorted().empty());
    ClickHeader(0);
    EXPECT_EQ(ColumnTexts(0), (Texts{"a", "b"}));
    EXPECT_EQ(Sorted().size(), 1u);
}

TEST_F(GridSort, SortCommitsAnOpenEditFirst) {
    Fill({"b", "a"});
    m_list->EnableCellEditing(true);
    ASSERT_TRUE(m_list->StartCellEdit(0, 0));
    TypeIntoEditor("z");
    // The sort commits "z" first and sorts with it. "z" therefore ends up after "a", and one edit
    // notification is sent.
    m_list->SortByColumn(0, true);
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_EQ(ColumnTexts(0), (Texts{"a", "z"}));
    EXPECT_EQ(Notifications(WM_GRID_CELLEDITED).size(), 1u);
}

TEST_F(GridSort, SortRowsSortsARangeAndRefusesBadRanges) {
    Columns("V;W");
    const char* w[] = {"4", "3", "2", "1"};
    for (int i = 0; i < 4; ++i)
        AddRow({std::string(1, static_cast<char>('a' + i)), w[i]});
    m_list->SortByColumn(0, true);
    // Deleting a column keeps the sort mark: it now names column W, whose
    // rows are in descending order.
    ASSERT_TRUE(m_list->DeleteColumn(0));
    // Column W's texts are "4", "3", "2", "1", and the kept ascending mark at column 0 now applies
    // to them.
    ASSERT_EQ(m_list->GetSortColumn(), 0);
    // Rows 1 and 2, both ends included, are sorted ascending: "3" and "2" become "2" and "3", and
    // the rows outside the range stay where they are.
    EXPECT_TRUE(m_list->SortRows(1, 2));
    EXPECT_EQ(ColumnTexts(0), (Texts{"4", "2", "3", "1"}));
    // Ranges are refused if they are empty or reversed, start below 0, or end past the last row,
    // which is 3. A refused range leaves the rows unchanged.
    EXPECT_FALSE(m_list->SortRows(2, 2));
    EXPECT_FALSE(m_list->SortRows(2, 1));
    EXPECT_FALSE(m_list->SortRows(-1, 2));
    EXPECT_FALSE(m_list->SortRows(0, 4));
    EXPECT_EQ(ColumnTexts(0), (Texts{"4", "2", "3", "1"}));
    // CompareRows applies the sort column's comparison to two rows: "4" against "2" gives 1, "1"
    // against "2" gives -1, and a row against itself gives 0.
    EXPECT_EQ(m_list->CompareRows(0, 1), 1);
    EXPECT_EQ(m_list->CompareRows(3, 1), -1);
    EXPECT_EQ(m_list->CompareRows(2, 2), 0);
}
