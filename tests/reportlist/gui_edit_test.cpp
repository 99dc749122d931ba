// In-place editing with real mouse and key events: the click rules, the
// keyboard table, committing, discarding and the parent's notification.
#include "tests/reportlist/gui_harness.h"

#include <wx/textctrl.h>

// Shared set-up for the in-place editing tests. The helpers read the editor and the cell-edited
// notifications straight from m_list and the recorded notifications, so a test can call them at
// any point.
class GridEdit : public GridFixture {
protected:
    // The lock-record view's list: editable columns 2 and 5.
    void LockRows(int rows) {
        Columns(kLockColumns);
        m_list->EnableCellEditing(true);
        // Each barcode ends in the row index, so row 1's text is "6901234567890121", 16 characters
        // long, which the selection check in the first test relies on.
        for (int i = 0; i < rows; ++i)
            AddRow({std::to_string(i + 1), "0", "690123456789012" + std::to_string(i), "-",
                    "未解锁", "", "2024-01-02 03:04:05", "手工录入"});
    }
    // Each recorded notification carries the edited row in wParam and the column in lParam, as
    // EnterCommitsAChangedTextAndNotifiesOnce checks.
    std::vector<Notification> Edited() const { return Notifications(WM_GRID_CELLEDITED); }
    wxTextCtrl* Editor() const { return m_list->GetCellEditor(); }
    // The editor can be null before any edit has opened, so the pointer is tested before IsShown
    // is called.
    bool EditorShown() const { return Editor() && Editor()->IsShown(); }
    // The cell's rectangle in the editor's parent's coordinates.
    wxRect CellRect(int row, int col) const {
        wxRect rect;
        m_list->GetSubItemRect(row, col, rect, wxLIST_RECT_LABEL);
        // When the rows are drawn in a child window, the sub-item rectangle is shifted by that
        // child's position. It then uses the same coordinates as the editor, whose parent is that
        // child window.
        if (m_list->GetListArea() != m_list)
            rect.Offset(-m_list->GetListArea()->GetPosition());
        return rect;
    }
};

TEST_F(GridEdit, FirstClickSelectsSecondClickOpensTheEditorOverTheCell) {
    LockRows(3);
    Click(1, 2);
    // One click on an unselected row only selects and focuses it. Only the next click on the
    // now-selected row opens an editor.
    EXPECT_EQ(m_list->GetRowStates(1) & (RS_SELECTED | RS_FOCUSED), RS_SELECTED | RS_FOCUSED);
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_FALSE(EditorShown());

    Click(1, 2);
    ASSERT_TRUE(m_list->IsCellEditing());
    EXPECT_EQ(m_list->GetEditRow(), 1);
    EXPECT_EQ(m_list->GetEditColumn(), 2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetParent(), m_list->GetListArea());
    EXPECT_EQ(ToU8(Editor()->GetValue()), "6901234567890121");
    long from = -1, to = -1;
    Editor()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // 16 is the full length of "6901234567890121", so the selection runs from the start to the end
    // of the text.
    EXPECT_EQ(to, 16) << "the whole text is selected";
    const wxRect cell = CellRect(1, 2);
    const wxRect editor = Editor()->GetRect();
    EXPECT_TRUE(editor.Intersects(cell));
    // A tolerance of 4 pixels on each side lets the editor's border overhang or fall short of the
    // cell edge without failing the test.
    EXPECT_LE(editor.x, cell.x + 4);
    EXPECT_GE(editor.GetRight(), cell.GetRight() - 4);
    EXPECT_TRUE(editor.Contains(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
    // Opening an editor sends nothing to the parent; only a commit with changed text does.
    EXPECT_TRUE(Edited().empty());
}

TEST_F(GridEdit, SecondClickOnAReadOnlyColumnOpensNothing) {
    LockRows(2);
    // Column 3 has no editor. The repeated click does select row 0, so the later single click on
    // column 5 counts as a click on a selected row.
    Click(0, 3);
    Click(0, 3);
    EXPECT_FALSE(m_list->IsCellEditing());
    Click(0, 5);
    EXPECT_TRUE(m_list->IsCellEditing()) << "row still selected: a click on column 5 edits";
    EXPECT_EQ(m_list->GetEditColumn(), 5);
}

TEST_F(GridEdit, DoubleClickOnAnUnselectedRowOpensAtOnce) {
    LockRows(2);
    // The first button-down of a double-click selects, the double-click opens.
    Click(1, 5, wxEVT_LEFT_DOWN);
    // Only a left down is sent first here, with no release in between. The double-click event then
    // arrives on the row that this press selected.
    Click(1, 5, wxEVT_LEFT_DCLICK);
    EXPECT_TRUE(m_list->IsCellEditing());
    EXPECT_EQ(m_list->GetEditRow(), 1);
}

TEST_F(GridEdit, NoEditWhenEditingIsOff) {
    LockRows(2);
    m_list->EnableCellEditing(false);
    Click(0, 2);
    Click(0, 2);
    EXPECT_FALSE(m_list->IsCellEditing());
    // Editing that is switched off blocks both the mouse path and a direct StartCellEdit call.
    EXPECT_FALSE(m_list->StartCellEdit(0, 2));
}

TEST_F(GridEdit, EnterCommitsAChangedTextAndNotifiesOnce) {
    LockRows(2);
    // A sort mark is set first so that the commit can be seen clearing it at the GetSortColumn
    // check.
    m_list->SortByColumn(0, true);
    Click(0, 2);
    Click(0, 2);
    ASSERT_TRUE(m_list->IsCellEditing());
    TypeIntoEditor("1111222233334444");
    EXPECT_TRUE(PressKey(Editor(), WXK_RETURN));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Cell(0, 2), "1111222233334444");
    EXPECT_EQ(m_list->GetSortColumn(), -1);
    const auto edited = Edited();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].wParam, 0);
    EXPECT_EQ(edited[0].lParam, 2);
}

// Numpad Enter commits like Enter. Because the text is unchanged, the parent gets nothing, the
// sort mark stays, and EndCellEdit(true) reports false.
TEST_F(GridEdit, EnterWithTheTextUnchangedSendsNothing) {
    LockRows(1);
    m_list->SortByColumn(0, true);
    ASSERT_TRUE(m_list->StartCellEdit(0, 5));
    EXPECT_TRUE(PressKey(Editor(), WXK_NUMPAD_ENTER));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_TRUE(Edited().empty());
    EXPECT_EQ(m_list->GetSortColumn(), 0) << "nothing changed, the mark stays";
    ASSERT_TRUE(m_list->StartCellEdit(0, 5));
    // EndCellEdit(true) returns false when the committed text equals the cell's text.
    EXPECT_FALSE(m_list->EndCellEdit(true));
}

TEST_F(GridEdit, EscapeDiscards) {
    LockRows(1);
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("discarded");
    EXPECT_TRUE(PressKey(Editor(), WXK_ESCAPE));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Cell(0, 2), "6901234567890120");
    EXPECT_TRUE(Edited().empty());
}

TEST_F(GridEdit, TabFromTheBarcodeColumnCommitsAndClosesBeforeAReadOnlyColumn) {
    LockRows(2);
    ASSERT_TRUE(m_list->StartCellEdit(1, 2));
    TypeIntoEditor("2222333344445555");
    // The next column to the right, 3, is read-only. The Tab therefore commits and closes instead
    // of moving the editor.
    EXPECT_TRUE(PressKey(Editor(), WXK_TAB));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_EQ(Cell(1, 2), "2222333344445555");
    EXPECT_EQ(Edited().size(), 1u);
}

TEST_F(GridEdit, TabMovesRightAndWrapsWithinTheRow) {
    Columns("A;B;C");
    m_list->EnableCellEditing(true);
    AddRow({"a0", "b0", "c0"});
    AddRow({"a1", "b1", "c1"});
    // A list built from "A;B;C" has no read-only column, so Tab can walk through every column.
    ASSERT_TRUE(m_list->StartCellEdit(0, 1));
    TypeIntoEditor("B0");
    EXPECT_TRUE(PressKey(Editor(), WXK_TAB));
    EXPECT_EQ(m_list->GetEditRow(), 0);
    EXPECT_EQ(m_list->GetEditColumn(), 2);
    EXPECT_EQ(ToU8(Editor()->GetValue()), "c0");
    EXPECT_EQ(Cell(0, 1), "B0");
    // From the last column to column 0 of the same row, never the next row.
    EXPECT_TRUE(PressKey(Editor(), WXK_TAB));
    EXPECT_EQ(m_list->GetEditRow(), 0);
    EXPECT_EQ(m_list->GetEditColumn(), 0);
    EXPECT_EQ(ToU8(Editor()->GetValue()), "a0");
    // After a wrap, row 0 is still selected and focused.
    EXPECT_EQ(m_list->GetRowStates(0) & (RS_SELECTED | RS_FOCUSED), RS_SELECTED | RS_FOCUSED);
}

TEST_F(GridEdit, UpAndDownMoveTheEditButPassOnAtTheEnds) {
    LockRows(3);
    ASSERT_TRUE(m_list->StartCellEdit(0, 5));
    // Up on the first row: the edit stays, and the key is used up so that it
    // cannot move the keyboard focus away from the editor.
    EXPECT_TRUE(PressKey(Editor(), WXK_UP));
    EXPECT_TRUE(m_list->IsCellEditing());
    EXPECT_EQ(m_list->GetEditRow(), 0);

    TypeIntoEditor("AUTH0");
    EXPECT_TRUE(PressKey(Editor(), WXK_DOWN));
    EXPECT_EQ(m_list->GetEditRow(), 1);
    EXPECT_EQ(m_list->GetEditColumn(), 5);
    // Moving down commits the changed text of row 0 before the editor opens on row 1. The
    // selection follows the edit to the new row.
    EXPECT_EQ(Cell(0, 5), "AUTH0");
    EXPECT_EQ(m_list->GetRowStates(1) & RS_SELECTED, RS_SELECTED);
    EXPECT_EQ(m_list->GetRowStates(0) & RS_SELECTED, 0);
    EXPECT_TRUE(PressKey(Editor(), WXK_DOWN));
    EXPECT_EQ(m_list->GetEditRow(), 2);
    // Down on the last row likewise.
    EXPECT_TRUE(PressKey(Editor(), WXK_DOWN));
    EXPECT_EQ(m_list->GetEditRow(), 2);
    EXPECT_TRUE(m_list->IsCellEditing());
    EXPECT_TRUE(PressKey(Editor(), WXK_UP));
    EXPECT_EQ(m_list->GetEditRow(), 1);
    // The moves from row 1 to 2 and from 2 to 1 left their texts unchanged, so "AUTH0" is the only
    // notification.
    EXPECT_EQ(Edited().size(), 1u) << "only the changed cell was reported";
}

TEST_F(GridEdit, UpOnTheFirstRowAndDownOnTheLastKeepRealKeysInTheEditor) {
    // Under GTK an arrow key that nobody uses moves the keyboard focus to
    // the next widget: typed text would then go to the list, and Enter would
    // commit the unchanged text.
    LockRows(2);
    // Each pair is an edge case: Up on the first row and Down on the last, where the key has
    // nowhere to move the edit.
    for (const auto& [row, key] : {std::pair{0, WXK_UP}, std::pair{1, WXK_DOWN}}) {
        ASSERT_TRUE(m_list->StartCellEdit(row, 5));
        RealKey(key);
        EXPECT_TRUE(m_list->IsCellEditing()) << row;
        EXPECT_EQ(m_list->GetEditRow(), row);
        // The real key must leave the keyboard focus in the editor. Otherwise RealText would type
        // into the list instead.
        EXPECT_EQ(wxWindow::FindFocus(), Editor()) << "row " << row;
        RealText("ab12");
        RealKey(WXK_RETURN);
        EXPECT_FALSE(m_list->IsCellEditing());
        EXPECT_EQ(Cell(row, 5), "ab12") << "row " << row;
    }
    // Both loop passes commit "ab12" over a different text, so each one sends one notification.
    EXPECT_EQ(Edited().size(), 2u);
}

TEST_F(GridEdit, MovingDownScrollsTheEditedRowIntoViewWithTheEditor) {
    // 60 rows are more than fit in the 560-pixel-high list. Forty moves down therefore force a
    // scroll.
    LockRows(60);
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(PressKey(Editor(), WXK_DOWN));
    // The list lays out its rows in idle time, so the rectangles are read only after a pump.
    Pump();
    EXPECT_EQ(m_list->GetEditRow(), 40);
    const wxRect cell = CellRect(40, 2);
    // A negative y would mean row 40 were still above the visible area.
    EXPECT_GE(cell.y, 0) << "row 40 is visible";
    EXPECT_TRUE(
        Editor()->GetRect().Contains(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
}

TEST_F(GridEdit, RightClickCommitsAndOpensNothing) {
    LockRows(3);
    Click(0, 2);
    Click(0, 2);
    ASSERT_TRUE(m_list->IsCellEditing());
    TypeIntoEditor("3333444455556666");
    // A right press on another row commits the open edit, because the text changed, and opens
    // nothing.
    Click(2, 2, wxEVT_RIGHT_DOWN);
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_EQ(Cell(0, 2), "3333444455556666");
    EXPECT_EQ(Edited().size(), 1u);
    // A right click on a selected, focused row still opens nothing.
    m_list->SetAllRowStates(RS_ALL, RS_UNSELECTED);
    m_list->SetRowStates(2, RS_SELECTED | RS_FOCUSED);
    // Neither a right nor a middle press opens an editor, even on a row that is already selected
    // and focused.
    Click(2, 2, wxEVT_RIGHT_DOWN);
    Click(2, 2, wxEVT_MIDDLE_DOWN);
    EXPECT_FALSE(m_list->IsCellEditing());
}

TEST_F(GridEdit, ALeftClickWhileEditingOnlyCloses) {
    LockRows(2);
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    // Row 0 is selected and focused, but the click that closes an edit never
    // opens one.
    Click(0, 5);
    // The click that ends an edit never starts one. Only the next click on the still-selected row
    // opens column 5.
    EXPECT_FALSE(m_list->IsCellEditing());
    Click(0, 5);
    EXPECT_TRUE(m_list->IsCellEditing());
}

TEST_F(GridEdit, EditorFollowsTheColumnAlignment) {
    // The third field of each column entry is the alignment: 0 for left, 2 for right and 1 for
    // centre, as the wxTE_ flags checked below show.
    Columns("L,100,0;R,100,2;C,100,1");
    m_list->EnableCellEditing(true);
    AddRow({"l", "r", "c"});
    ASSERT_TRUE(m_list->StartCellEdit(0, 1));
    wxTextCtrl* rightEditor = Editor();
    EXPECT_TRUE(rightEditor->HasFlag(wxTE_RIGHT));
    EXPECT_TRUE(PressKey(Editor(), WXK_TAB));
    // The Tab moves the edit to column 2, which is centred, and the editor there carries
    // wxTE_CENTRE.
    EXPECT_TRUE(Editor()->HasFlag(wxTE_CENTRE));
    ASSERT_TRUE(m_list->StartCellEdit(0, 0));
    EXPECT_FALSE(Editor()->HasFlag(wxTE_RIGHT));
    EXPECT_FALSE(Editor()->HasFlag(wxTE_CENTRE));
    // The same alignment again keeps the editor.
    wxTextCtrl* leftEditor = Editor();
    // EndCellEdit(false) discards the edit, and here it returns false.
    EXPECT_TRUE(m_list->EndCellEdit(false) == false);
    ASSERT_TRUE(m_list->StartCellEdit(0, 0));
    // Column 0 again has left alignment, so the editor left over from the previous
    // StartCellEdit(0, 0) is reused.
    EXPECT_EQ(Editor(), leftEditor);
    EXPECT_EQ(ToU8(Editor()->GetValue()), "l");
    Pump(); // the replaced editors go in idle time
}

TEST_F(GridEdit, SpaceWithoutAnEditDoesNothing) {
    LockRows(2);
    m_list->SetRowStates(1, RS_SELECTED | RS_FOCUSED);
    // On the list area with no edit open, the char hook swallows a space: the selection stays and
    // no editor opens.
    EXPECT_TRUE(PressKey(m_list->GetListArea(), WXK_SPACE));
    EXPECT_EQ(m_list->GetRowStates(1) & RS_SELECTED, RS_SELECTED);
    EXPECT_FALSE(m_list->IsCellEditing());
    // Other keys go on to the list as usual.
    EXPECT_FALSE(PressKey(m_list->GetListArea(), WXK_RETURN));
    EXPECT_FALSE(PressKey(m_list->GetListArea(), WXK_TAB));
    // With an edit open, the space is the editor's.
    ASSERT_TRUE(m_list->StartCellEdit(1, 2));
    // With an edit open, the space goes through to the editor and PressKey returns false.
    EXPECT_FALSE(PressKey(Editor(), WXK_SPACE));
    EXPECT_TRUE(m_list->IsCellEditing());
}

TEST_F(GridEdit, DeletingTheEditedRowDiscardsTheEdit) {
    LockRows(3);
    ASSERT_TRUE(m_list->StartCellEdit(1, 2));
    TypeIntoEditor("lost");
    EXPECT_TRUE(m_list->DeleteRow(1, false));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_FALSE(EditorShown());
    EXPECT_TRUE(Edited().empty());
    // Row 1 is gone, so the barcodes of rows 0 and 2 remain, in order.
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"6901234567890120", "6901234567890122"}));

    // Deleting another row commits.
    ASSERT_TRUE(m_list->StartCellEdit(1, 2));
    TypeIntoEditor("kept");
    // After deleting row 0, the committed row 1 becomes row 0, which is why "kept" is read back at
    // (0, 2).
    EXPECT_TRUE(m_list->DeleteRow(0, false));
    EXPECT_EQ(Cell(0, 2), "kept");
    EXPECT_EQ(Edited().size(), 1u);

    // DeleteRows discards.
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("gone");
    // Only one row is left, so DeleteRows returns 1. The edit on it is discarded, and the count of
    // notifications stays at 1.
    EXPECT_EQ(m_list->DeleteRows(RS_ALL), 1);
    EXPECT_EQ(Edited().size(), 1u);
}

TEST_F(GridEdit, StartRefusesWithoutClosingAnotherEdit) {
    LockRows(2);
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("typed");
    // None of these refusals touch the open edit. It stays open and keeps its typed text.
    EXPECT_FALSE(m_list->StartCellEdit(0, 3)) << "read-only";
    EXPECT_FALSE(m_list->StartCellEdit(5, 2)) << "no such row";
    EXPECT_FALSE(m_list->StartCellEdit(0, 8)) << "no such column";
    EXPECT_TRUE(m_list->IsCellEditing());
    EXPECT_EQ(ToU8(Editor()->GetValue()), "typed");
    // Asking for the cell that is already open succeeds and keeps the typed text instead of
    // reloading it from the cell.
    EXPECT_TRUE(m_list->StartCellEdit(0, 2)) << "the open cell";
    EXPECT_EQ(ToU8(Editor()->GetValue()), "typed");
    // Another editable cell commits the first.
    EXPECT_TRUE(m_list->StartCellEdit(1, 5));
    EXPECT_EQ(Cell(0, 2), "typed");
    EXPECT_EQ(Edited().size(), 1u);
}

TEST_F(GridEdit, OperationsThatChangeTheListCommitFirst) {
    LockRows(2);
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("a");
    // SetCellText, InsertRow and EnableCellEditing(false) each commit the open edit before they
    // act, which gives three notifications in total.
    m_list->SetCellText(1, 0, "x");
    EXPECT_EQ(Cell(0, 2), "a");
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("b");
    m_list->InsertRow(2, "3", -1);
    EXPECT_EQ(Cell(0, 2), "b");
    ASSERT_TRUE(m_list->StartCellEdit(0, 2));
    TypeIntoEditor("c");
    m_list->EnableCellEditing(false);
    EXPECT_EQ(Cell(0, 2), "c");
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_EQ(Edited().size(), 3u);
}

TEST_F(GridEdit, TheParentMayChangeTheRowWhileHandlingTheNotification) {
    LockRows(2);
    // As the record view does: stamp time and method, and also rewrite the
    // edited cell itself.
    int calls = 0;
    // The parent runs inside the commit. It rewrites column 6 and the edited cell itself, and its
    // changes must be the ones left in the list.
    m_parent->Bind(EVT_GRID_CELLEDITED, [&](GridNotifyEvent& event) {
        ++calls;
        // The edit is already closed when the handler runs, so the SetCellText calls below do not
        // trigger a second commit.
        EXPECT_FALSE(m_list->IsCellEditing()) << "the edit is closed before the parent hears";
        const int row = static_cast<int>(event.GetWParam());
        m_list->SetCellText(row, 6, "2030-01-01 00:00:00");
        m_list->SetCellText(row, 2, "normalised");
        event.SetResult(0);
    });
    ASSERT_TRUE(m_list->StartCellEdit(1, 2));
    TypeIntoEditor("1234");
    EXPECT_TRUE(PressKey(Editor(), WXK_RETURN));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Cell(1, 2), "normalised");
    EXPECT_EQ(Cell(1, 6), "2030-01-01 00:00:00");
    EXPECT_FALSE(m_list->IsCellEditing());
}

TEST_F(GridEdit, TheParentMayDeleteRowsWhileATabMoveIsUnderway) {
    LockRows(2);
    // The handler empties the list during the commit that comes before the Up move. The move must
    // then find no row to open and leave nothing open.
    m_parent->Bind(EVT_GRID_CELLEDITED, [&](GridNotifyEvent&) { m_list->DeleteRows(RS_ALL); });
    ASSERT_TRUE(m_list->StartCellEdit(1, 5));
    TypeIntoEditor("x");
    EXPECT_TRUE(PressKey(Editor(), WXK_UP));
    EXPECT_FALSE(m_list->IsCellEditing());
    EXPECT_EQ(m_list->GetItemCount(), 0);
}

TEST_F(GridEdit, EditorSkipsTheImageOfACellThatHasOne) {
    Columns("A;B,150");
    m_list->EnableCellEditing(true);
    wxImageList images(16, 16);
    images.Add(wxBitmap(16, 16));
    m_list->SetImageList(&images);
    AddRow({"a", "b"});
    m_list->SetCellImage(0, 1, 0);
    ASSERT_TRUE(m_list->StartCellEdit(0, 1));
    // The cell shows a 16-pixel-wide image, so the editor starts 16 pixels right of the cell's
    // left edge.
    EXPECT_EQ(Editor()->GetRect().x, CellRect(0, 1).x + 16);
    m_list->EndCellEdit(false);
    // The list is detached from `images` before that local goes out of scope at the end of the
    // test.
    m_list->SetImageList(nullptr);
}
