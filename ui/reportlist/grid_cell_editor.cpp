#include "ui/reportlist/grid_cell_editor.h"

#include "ui/reportlist/grid_list_ctrl.h"
#include "ui/reportlist/wx_values.h"

#include <wx/app.h>
#include <wx/textctrl.h>

namespace {

// The button presses the list handles (only the left ones may open an edit).
const wxEventTypeTag<wxMouseEvent> kMouseButtonEvents[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_DCLICK,
                                                           wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_DCLICK,
                                                           wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK};

bool IsLeftClick(const wxMouseEvent& event) {
    return event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_LEFT_DCLICK;
}

} // namespace

// The list's side of editing.

wxWindow* CGridListCtrl::GetListArea() const {
    auto* self = const_cast<CGridListCtrl*>(this);
#if GRID_NATIVE_LIST
    return self;
#else
    const void* mainWindow = static_cast<const void*>(m_mainWin);
    for (wxWindow* child : GetChildren()) {
        if (static_cast<const void*>(child) == mainWindow)
            return child;
    }
    return self;
#endif
}

int CGridListCtrl::GetColumnEditAlign(int col) const {
    wxListItem item;
    item.SetMask(wxLIST_MASK_FORMAT);
    if ((m_style & kLvsNoColumnHeader) || !IsValidColumn(col) || !GetColumn(col, item))
        return EDIT_ALIGN_LEFT;
    return EditAlignOf(item.GetAlign());
}

// The editor.

GridCellEditor::~GridCellEditor() {
    if (m_editor)
        m_editor->Destroy();
}

void GridCellEditor::BindHandlers() {
    m_list.Bind(wxEVT_CHAR_HOOK, &GridCellEditor::OnCharHook, this);
    m_mouseArea = m_list.GetListArea();
    for (const auto& type : kMouseButtonEvents)
        m_mouseArea->Bind(type, &GridCellEditor::OnAreaMouse, this);
}

void GridCellEditor::UnbindHandlers() {
    m_list.Unbind(wxEVT_CHAR_HOOK, &GridCellEditor::OnCharHook, this);
    if (m_mouseArea) {
        for (const auto& type : kMouseButtonEvents)
            m_mouseArea->Unbind(type, &GridCellEditor::OnAreaMouse, this);
        m_mouseArea = nullptr;
    }
}

void GridCellEditor::Enable(bool enable) {
    if (!enable)
        End(true);
    m_enabled = enable;
}

bool GridCellEditor::IsOpen() const {
    return m_enabled && m_list.IsValidRow(m_row) && m_column >= 0 &&
           m_column < m_list.GetColumnCount();
}

bool GridCellEditor::CreateEditor(int align) {
    if (m_editor) {
        // The old editor may be the window whose key event is being handled
        // right now: hide it and let it go when the event is over.
        m_editor->Hide();
        wxTheApp->ScheduleForDestruction(m_editor);
        m_editor = nullptr;
    }
    auto* editor = new wxTextCtrl();
    editor->Hide();
    const long style =
        wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | WxEditorAlign(align);
    if (!editor->Create(m_list.GetListArea(), wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1, 1),
                        style)) {
        delete editor;
        return false;
    }
    m_editor = editor;
    return true;
}

void GridCellEditor::PlaceEditor(int row, int col) {
    wxRect rect;
    if (!m_list.GetSubItemRect(row, col, rect, wxLIST_RECT_LABEL))
        return;
    wxWindow* area = m_list.GetListArea();
    if (area != &m_list)
        rect.Offset(-area->GetPosition());
    if (col > 0 && m_list.GetImageList() && m_list.GetCellImage(row, col) >= 0) {
        rect.x += 16;
        rect.width -= 16;
    }
    m_editor->SetSize(rect);
}

bool GridCellEditor::Start(int row, int col) {
    auto validCell = [&] {
        return m_list.IsValidRow(row) && col >= 0 && col < m_list.GetColumnCount();
    };
    if (!m_enabled || !validCell() || !m_list.IsColumnEditable(col))
        return false;
    if (IsOpen() && m_row == row && m_column == col)
        return true;
    End(true);
    // The parent, told of the commit, may have changed the rows.
    if (!validCell())
        return false;

    m_row = row;
    m_column = col;
    m_list.SetAllRowStates(RS_SELECTED, RS_UNSELECTED);
    m_list.SetRowStates(row, RS_SELECTED | RS_FOCUSED);

    const int align = m_list.GetColumnEditAlign(col);
    if (!m_editor || align != m_align) {
        m_align = align;
        if (!CreateEditor(align)) {
            m_row = -1;
            m_column = -1;
            return false;
        }
    }
    m_editor->SetFont(m_list.GetFont());
    PlaceEditor(row, col);
    m_editor->ChangeValue(m_list.GetItemText(row, col));
    m_editor->Show();
    m_editor->SelectAll();
    m_editor->SetFocus();
    return true;
}

bool GridCellEditor::End(bool commit) {
    const bool open = IsOpen();
    const int row = m_row;
    const int col = m_column;
    const wxString text = open && m_editor ? m_editor->GetValue() : wxString();

    // The edit is closed before the parent hears of it, so that whatever the
    // parent does to the list meets no open edit.
    if (m_editor && m_editor->IsShown()) {
        if (wxWindow::FindFocus() == m_editor)
            m_list.GetListArea()->SetFocus();
        m_editor->Hide();
    }
    m_row = -1;
    m_column = -1;
    return open && commit && m_list.CommitEditedText(row, col, text);
}

void GridCellEditor::OnCharHook(wxKeyEvent& event) {
    if (!HandleKey(event.GetKeyCode()))
        event.Skip();
}

// The keys of the list and of its editor, before either sees them. True when
// the key is used up here.
bool GridCellEditor::HandleKey(int keyCode) {
    const bool editing = IsOpen();
    const int row = m_row;
    const int col = m_column;
    switch (keyCode) {
    case WXK_TAB:
        if (!editing)
            return false;
        End(true);
        // Wraps within the row; a read-only next column leaves no edit open.
        Start(row, col == m_list.GetColumnCount() - 1 ? 0 : col + 1);
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!editing)
            return false;
        End(true);
        return true;
    case WXK_ESCAPE:
        if (!editing)
            return false;
        End(false);
        return true;
    case WXK_UP:
    case WXK_NUMPAD_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: {
        if (!editing)
            return false;
        const bool up = keyCode == WXK_UP || keyCode == WXK_NUMPAD_UP;
        // At the first or last row the edit stays where it is. The key is
        // used up here: GTK would move the keyboard focus out of the editor
        // with an arrow key that no one handles.
        if (up ? row == 0 : row == m_list.GetItemCount() - 1)
            return true;
        const int target = up ? row - 1 : row + 1;
        End(true);
        Start(target, col);
        if (m_list.IsValidRow(target))
            m_list.EnsureVisible(target);
        return true;
    }
    case WXK_SPACE:
        // Without an edit the space key never reaches the list.
        return !editing;
    default:
        return false;
    }
}

int GridCellEditor::HitTestCell(const wxPoint& areaPoint, int& col) const {
    col = -1;
    int flags = 0;
    const long row = m_list.HitTest(areaPoint, flags);
    if (row < 0 || row >= m_list.GetItemCount())
        return -1;
    const wxWindow* area = m_list.GetListArea();
    const int columns = m_list.GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        wxRect cell;
        if (!m_list.GetSubItemRect(row, c, cell, wxLIST_RECT_BOUNDS))
            continue;
        if (area != &m_list)
            cell.Offset(-area->GetPosition());
        if (areaPoint.x >= cell.x && areaPoint.x < cell.x + cell.width) {
            col = c;
            break;
        }
    }
    return static_cast<int>(row);
}

void GridCellEditor::OnAreaMouse(wxMouseEvent& event) {
    // The list's own handling of a click re-sent below.
    if (m_inDefaultMouse) {
        event.Skip();
        return;
    }
    int col = -1;
    const int row = HitTestCell(event.GetPosition(), col);
    const bool wasEditing = IsOpen();
    // Any click in the list commits and closes an open edit.
    End(true);
    const bool left = IsLeftClick(event);
    const bool wasSelectedAndFocused =
        left && row >= 0 && m_list.RowStatesMatch(row, RS_SELECTED | RS_FOCUSED);
    const bool mayStartEdit = left && m_enabled && !wasEditing && wasSelectedAndFocused;

#if GRID_NATIVE_LIST
    // The native list handles the click once this handler returns.
    event.Skip();
    if (mayStartEdit)
        m_list.CallAfter([this, row, col] { Start(row, col); });
#else
    // Let the list select, focus and scroll now, then decide on the edit.
    wxWindow* area = m_list.GetListArea();
    {
        wxMouseEvent copy(event);
        m_inDefaultMouse = true;
        area->GetEventHandler()->ProcessEvent(copy);
        m_inDefaultMouse = false;
    }
    if (mayStartEdit)
        Start(row, col);
    if (!IsOpen() && wxWindow::FindFocus() != area)
        area->SetFocus();
#endif
}
