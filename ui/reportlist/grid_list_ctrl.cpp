// How the control sits on wx: docs/REPORT_LIST.md.
#include "ui/reportlist/grid_list_ctrl.h"

#include "ui/reportlist/column_spec.h"
#include "ui/reportlist/row_sort.h"
#include "ui/reportlist/wx_text.h"
#include "ui/reportlist/wx_values.h"

#include <algorithm>

#include <wx/wupdlock.h>

// --- Construction and styles

CGridListCtrl::CGridListCtrl() = default;

// Runs the same creation path as the default constructor followed by CreateGrid; the result of
// CreateGrid is not kept here.
CGridListCtrl::CGridListCtrl(wxWindow* parent, wxWindowID id, const wxRect* rect, StyleBits style) {
    CreateGrid(parent, id, rect, style);
}

// Undoes the bindings CreateGrid made: the header-click handler and the cell editor's handlers.
CGridListCtrl::~CGridListCtrl() {
    Unbind(wxEVT_LIST_COL_CLICK, &CGridListCtrl::OnColumnClick, this);
    m_cellEdit.UnbindHandlers();
}

bool CGridListCtrl::CreateGrid(wxWindow* parent, wxWindowID id, const wxRect* rect,
                               StyleBits style) {
    // The forced forms are worked out before the window exists, so the first wx style already
    // carries every forced bit. The extended style starts from 0, so it holds only its forced
    // bits.
    m_style = ForceWindowStyle(style);
    m_exStyle = ForceExtendedStyle(0);
    m_headerStyle = InitialHeaderStyle(m_style);
    // With neither `rect` nor `parent`, the area stays a default wxRect: position 0,0 and size
    // 0x0.
    wxRect area;
    if (rect)
        area = *rect;
    else if (parent)
        area = wxRect(wxPoint(0, 0), parent->GetClientSize());
    // The Win32 border bit becomes wx's themed border; without it the window has no border.
    const long border = (m_style & kWsBorder) ? wxBORDER_THEME : wxBORDER_NONE;
    if (!wxListCtrl::Create(parent, id, area.GetPosition(), area.GetSize(),
                            WxListStyle(m_style, m_exStyle) | border))
        return false;
    // Handlers are bound only after the native window exists.
    Bind(wxEVT_LIST_COL_CLICK, &CGridListCtrl::OnColumnClick, this);
    m_cellEdit.BindHandlers();
    return true;
}

void CGridListCtrl::ApplyStyleToWindow() {
    const long current = GetWindowStyleFlag();
    // Only the bits in kMappedWxStyles are replaced, so other flags the window carries (its
    // border, for one) survive. SetWindowStyleFlag runs only on a real change.
    const long wanted = (current & ~kMappedWxStyles) | WxListStyle(m_style, m_exStyle);
    if (wanted != current)
        SetWindowStyleFlag(wanted);
}

bool CGridListCtrl::ModifyStyle(StyleBits remove, StyleBits add, unsigned /*flags*/) {
    const StyleBits before = m_style;
    // The header style is recomputed even when the window style ends up unchanged. False then
    // comes back, for example when the caller asks to remove a forced bit.
    m_style = ApplyModifyStyle(m_style, remove, add);
    m_headerStyle = HeaderStyleAfterStyleChange(m_headerStyle, before, m_style);
    if (m_style == before)
        return false;
    ApplyStyleToWindow();
    return true;
}

StyleBits CGridListCtrl::SetExtendedStyle(StyleBits style) {
    const StyleBits previous = m_exStyle;
    // Forced bits are added back, so SetExtendedStyle(0) still keeps them. The value returned is
    // what was stored before, forced bits included.
    m_exStyle = ForceExtendedStyle(style);
    ApplyStyleToWindow();
    return previous;
}

void CGridListCtrl::ShowGridLines(bool show) {
    // Goes through SetExtendedStyle, so the forced bits stay and the window is restyled.
    SetExtendedStyle(WithGridLines(m_exStyle, show));
}

wxImageList* CGridListCtrl::SetImageList(wxImageList* list) {
    wxImageList* previous = m_smallImages;
    // Kept in the control so that the argument-less GetImageList returns this list.
    // wxListCtrl::SetImageList does not take ownership, so the caller keeps it alive.
    m_smallImages = list;
    wxListCtrl::SetImageList(list, wxIMAGE_LIST_SMALL);
    return previous;
}

wxImageList* CGridListCtrl::GetImageList() const {
    return m_smallImages;
}

// --- Columns

bool CGridListCtrl::IsValidColumn(int col) const {
    return col >= 0 && col < GetColumnCount();
}

bool CGridListCtrl::IsColumnEditable(int col) const {
    // Flags are indexed by column position and filled only by SetColumnSpec. A column past the end
    // of the vector reads as not editable.
    return col >= 0 && col < static_cast<int>(m_columnEditable.size()) &&
           m_columnEditable[static_cast<size_t>(col)] != 0;
}

bool CGridListCtrl::SetColumnSpec(const wxString& columnSpec) {
    // Rows go before columns, so the row store is already empty when each column is erased from
    // it.
    DeleteRows(RS_ALL);
    DeleteAllColumns();
    EndCellEdit(true);

    // Separators, blanks and numbers are ASCII, so the grammar reads the same
    // on UTF-8 bytes as on code page 936 and no heading can fail to convert.
    const wxScopedCharBuffer utf8 = columnSpec.utf8_str();
    // The parser works on UTF-8 bytes; headings come back through FromUTF8.
    const std::vector<ColumnSpecEntry> entries =
        ParseColumnSpec(std::string_view(utf8.data(), utf8.length()));

    // Flags are numbered by the column made, so a piece that makes no column
    // shifts nothing.
    m_columnEditable.clear();
    bool inserted = false;
    for (const ColumnSpecEntry& entry : entries) {
        m_columnEditable.push_back(entry.editable ? 1 : 0);
        // Each column is appended at the current count. One success is enough for a true result.
        if (InsertColumn(GetColumnCount(), wxString::FromUTF8(entry.heading), entry.format,
                         entry.width, -1) >= 0)
            inserted = true;
    }
    return inserted;
}

int CGridListCtrl::InsertColumn(int col, const wxString& heading, int format, int width,
                                int /*subItem*/) {
    EndCellEdit(true);
    // A negative index fails; an index past the end appends, e.g. col 9 with 3 columns becomes 3.
    if (col < 0)
        return -1;
    col = std::min(col, GetColumnCount());
    const long index = wxListCtrl::InsertColumn(col, heading, WxColumnFormat(format), width);
    if (index < 0)
        return -1;
    // Every stored row gets a cell at the same index, coloured with the system colours of this
    // moment. This keeps the store's column count equal to the list's. `subItem` is ignored.
    m_rows.InsertColumn(static_cast<int>(index), SystemWindowTextColour(), SystemWindowColour());
    Refresh();
    return static_cast<int>(index);
}

bool CGridListCtrl::DeleteColumn(int col) {
    EndCellEdit(true);
    if (!IsValidColumn(col) || !wxListCtrl::DeleteColumn(col))
        return false;
    // The store column is erased only after wx removed its column, so the two counts stay equal on
    // failure.
    m_rows.EraseColumn(col);
    Refresh();
    return true;
}

bool CGridListCtrl::DeleteAllColumns() {
    // Always deletes column 0 until none is left. It stops at the first failure so the loop cannot
    // spin, and reports true either way.
    while (GetColumnCount() > 0) {
        if (!DeleteColumn(0))
            break;
    }
    return true;
}

// --- Rows and their records

const GridRowRecord* CGridListCtrl::GetRowRecord(int row) const {
    return m_rows.Record(row);
}

void CGridListCtrl::SetStoredText(int row, int col, const wxString& text) {
    // The store holds UTF-8, so the text is converted here and only this row is repainted.
    m_rows.SetText(row, col, cp936::WxToUtf8(text));
    RefreshItem(row);
}

wxString CGridListCtrl::OnGetItemText(long item, long column) const {
    // The list is virtual: wx asks for each visible cell while painting, and the text is converted
    // back from the store on every call.
    return cp936::Utf8ToWx(m_rows.Text(static_cast<int>(item), static_cast<int>(column)));
}

int CGridListCtrl::OnGetItemImage(long item) const {
    // A row's image is its first cell's image.
    return OnGetItemColumnImage(item, 0);
}

int CGridListCtrl::OnGetItemColumnImage(long item, long column) const {
    return m_rows.Image(static_cast<int>(item), static_cast<int>(column));
}

wxItemAttr* CGridListCtrl::OnGetItemAttr(long item) const {
    const GridRowRecord* record = m_rows.Record(static_cast<int>(item));
    // Null, and so wx's default look, for a row outside the store or with no colour columns.
    if (!record || record->colors.ColumnCount() == 0)
        return nullptr;
    // wx's per-item attribute covers a whole row, so only column 0's colours are passed on here.
    // The same member object is refilled on each call, so the returned pointer shows the latest
    // row asked for.
    m_rowAttr.SetBackgroundColour(ToWxColour(record->colors.backColors.front()));
    m_rowAttr.SetTextColour(ToWxColour(record->colors.textColors.front()));
    return &m_rowAttr;
}

bool CGridListCtrl::IsValidRow(int row) const {
    // Checked against wx's item count, which the store's row count follows.
    return row >= 0 && row < GetItemCount();
}

void CGridListCtrl::ClearSortMark() {
    // Forgetting the sort column makes the next header click on any column start ascending. It is
    // cleared whenever a cell text changes, since the order may no longer hold.
    m_sortColumn = -1;
    m_sortAscending = true;
}

bool CGridListCtrl::SetCellText(int row, int col, const wxString& text) {
    EndCellEdit(true);
    // The sort mark is cleared even when the cell turns out to be invalid.
    ClearSortMark();
    if (!IsValidRow(row) || !IsValidColumn(col))
        return false;
    SetStoredText(row, col, text);
    return true;
}

bool CGridListCtrl::DeleteRow(int row, bool selectNext) {
    // An edit open on this row is discarded; one open on another row is committed. For example,
    // editing row 2 while deleting row 5 first commits row 2's text.
    EndCellEdit(!(IsCellEditing() && GetEditRow() == row));
    // Nothing to delete: select nothing either.
    if (!IsValidRow(row))
        return false;
    // Selecting row+1 before the deletion makes the selection land on index `row` once the rows
    // below move up.
    if (selectNext)
        SetRowStates(row + 1, RS_SELECTED);
    // wx moves selection and focus up and tells the parent, which may still
    // read the row; it leaves the store afterwards.
    if (!wxListCtrl::DeleteItem(row))
        return false;
    m_rows.EraseRow(row);
    return true;
}

int CGridListCtrl::DeleteRows(int states) {
    // An open edit is discarded, not committed. The update lock holds back repaints until the
    // function returns.
    EndCellEdit(false);
    const int count = GetItemCount();
    wxWindowUpdateLocker noUpdates(this);
    // RS_ALL empties wx and the store at once and reports the old row count.
    if (states & RS_ALL) {
        if (count > 0)
            wxListCtrl::DeleteAllItems();
        m_rows.Clear();
        return count;
    }
    int deleted = 0;
    // The count is re-read on each pass, and the index stays put after a deletion because the next
    // row slides into it. Example: rows 0 to 3 with 1 and 2 matching: row 1 is deleted, old row 2
    // becomes 1, is checked again and deleted, giving 2.
    for (int row = 0; row < GetItemCount();) {
        if (RowStatesMatch(row, states)) {
            DeleteRow(row, false);
            ++deleted;
        } else {
            ++row;
        }
    }
    return deleted;
}

bool CGridListCtrl::SetCellImage(int row, int col, int image) {
    // Images play no part in CompareRows, so no edit is ended and the sort mark stays.
    if (!IsValidRow(row) || !IsValidColumn(col))
        return false;
    m_rows.SetImage(row, col, image);
    RefreshItem(row);
    return true;
}

int CGridListCtrl::GetCellImage(int row, int col) const {
    if (!IsValidRow(row) || !IsValidColumn(col))
        return -1;
    return m_rows.Image(row, col);
}

// --- Colours

void CGridListCtrl::SetCellBkColor(int row, int col, ColorRef colour, bool redraw) {
    // -1 is replaced by the system window colour read now, so cells coloured earlier keep the
    // colour they got.
    m_rows.SetBackColor(row, col, colour == kDefaultWindowColor ? SystemWindowColour() : colour);
    // The list repaints as soon as the event loop runs. A synchronous repaint
    // per call costs a whole paint of the list each time: 15 ms under GTK,
    // two and a half minutes for a view that colours 10,000 rows one by one.
    if (redraw)
        Refresh();
}

// --- Sorting

bool CGridListCtrl::IsHeaderSortEnabled() const {
    // Both conditions are needed: a visible header and the button bit in the header style.
    return !(m_style & kLvsNoColumnHeader) && (m_headerStyle & kHdsButtons);
}

bool CGridListCtrl::EnableHeaderSort(bool enable) {
    // A list without a header cannot switch header sorting either way.
    if (m_style & kLvsNoColumnHeader)
        return false;
    if (enable) {
        m_headerStyle |= kHdsButtons;
    } else {
        m_headerStyle &= ~kHdsButtons;
        // Turning sorting off forgets the sort column, so turning it back on starts ascending.
        ClearSortMark();
    }
    // Update after Refresh repaints before returning instead of waiting for the event loop.
    Refresh();
    Update();
    return true;
}

void CGridListCtrl::OnColumnClick(wxListEvent& event) {
    // A header without buttons does not react to clicks.
    if (!IsHeaderSortEnabled())
        return;
    const int col = event.GetColumn();
    // A second click on the sorted column flips its direction; a click on any other column starts
    // ascending. Example: clicking column 2 twice gives ascending, then descending.
    if (col == m_sortColumn)
        SortByColumn(col, !m_sortAscending);
    else
        SortByColumn(col, true);
}

void CGridListCtrl::SortByColumn(int col, bool ascending) {
    // The edit is closed before the new sort column is stored. A commit calls ClearSortMark, which
    // would otherwise wipe the column just set.
    EndCellEdit(true);
    if (!IsValidColumn(col) || !IsHeaderSortEnabled())
        return;
    m_sortColumn = col;
    m_sortAscending = ascending;
    // With zero or one row, SortRows returns false, yet the column is recorded and the parent is
    // still notified.
    SortRows(0, GetRowCount(RS_ALL) - 1);
    Notify(EVT_GRID_SORTED, WM_GRID_SORTED, m_sortColumn, m_sortAscending ? 1 : 0);
}

int CGridListCtrl::CompareRows(int row1, int row2) const {
    // Without a valid sort column every pair compares equal.
    if (!IsValidColumn(m_sortColumn))
        return 0;
    return CompareSortKeys(SortKeyOf(m_rows.Text(row1, m_sortColumn)),
                           SortKeyOf(m_rows.Text(row2, m_sortColumn)));
}

bool CGridListCtrl::SortRows(int first, int last) {
    // The range is inclusive and must hold at least two valid rows.
    if (!(first < last && IsValidRow(first) && IsValidRow(last)))
        return false;
    // order[k] is the old index of the row that goes to first+k. Example: texts c, a, b in rows 0
    // to 2, ascending, give order {1, 2, 0}.
    const std::vector<int> order =
        SortedRowOrder(m_rows, m_sortColumn, first, last, m_sortAscending);

    // Each row moves whole in the store; its selection, focus and check state
    // (wx keeps the first two by index) are then written to its new position.
    std::vector<int> states;
    states.reserve(order.size());
    // States are read by old index before Reorder moves the rows. In the example, the states of
    // rows 1, 2 and 0 are written to rows 0, 1 and 2.
    for (int row : order)
        states.push_back(GetRowStates(row));
    m_rows.Reorder(first, order);
    wxWindowUpdateLocker noUpdates(this);
    for (size_t k = 0; k < states.size(); ++k)
        SetRowStates(first + static_cast<int>(k), states[k]);
    // The rows' contents moved only in the store, so wx must repaint the range to show them.
    RefreshItems(first, last);
    return true;
}

// --- Notifications

void CGridListCtrl::Notify(const wxEventType& type, int message, long wParam, long lParam) {
    // Without a parent the notification is dropped.
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The control's id lets a parent with several lists tell them apart.
    GridNotifyEvent event(type, GetId(), message, wParam, lParam);
    event.SetEventObject(this);
    // ProcessEvent runs the parent's handlers before returning.
    parent->GetEventHandler()->ProcessEvent(event);
}

// --- In-place editing: the editor, its key and mouse rules and the list area it
// lives on are in grid_cell_editor.cpp.

bool CGridListCtrl::CommitEditedText(int row, int col, const wxString& text) {
    // Compared as UTF-8 bytes: an unchanged text gives no notification and keeps the sort mark.
    std::string utf8 = cp936::WxToUtf8(text);
    if (!m_rows.IsValidCell(row, col) || utf8 == m_rows.Text(row, col))
        return false;
    m_rows.SetText(row, col, utf8);
    RefreshItem(row);
    // The store is written and the sort mark cleared before Notify, so the parent's handler
    // already sees the new text and sort column -1.
    ClearSortMark();
    Notify(EVT_GRID_CELLEDITED, WM_GRID_CELLEDITED, row, col);
    return true;
}
