#include "grid_list_ctrl.h"

#include "cell_compare.h"
#include "column_spec.h"
#include "cp936_text.h"
#include "quick_sort.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

// The generic wxListCtrl (GTK, macOS) draws its rows in a main window child
// and gets its mouse events there; the Windows one is native.
#if defined(__WXMSW__) && !defined(__WXUNIVERSAL__)
#define GRID_NATIVE_LIST 1
#else
#define GRID_NATIVE_LIST 0
#endif

namespace {

ColorRef ToColorRef(const wxColour& colour) {
    return MakeColorRef(colour.Red(), colour.Green(), colour.Blue());
}

wxColour ToWxColour(ColorRef colour) {
    return wxColour(static_cast<unsigned char>(ColorRefRed(colour)),
                    static_cast<unsigned char>(ColorRefGreen(colour)),
                    static_cast<unsigned char>(ColorRefBlue(colour)));
}

ColorRef SystemWindowColour() {
    return ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

ColorRef SystemWindowTextColour() {
    return ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

// The wx window style bits that follow the Win32 styles (and the virtual
// list, which is always on).
constexpr long kMappedWxStyles =
    wxLC_MASK_TYPE | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxLC_HRULES | wxLC_VRULES;

long WxListStyle(StyleBits style, StyleBits exStyle) {
    long wxStyle = wxLC_REPORT | wxLC_VIRTUAL;
    if (style & kLvsSingleSel)
        wxStyle |= wxLC_SINGLE_SEL;
    if (style & kLvsNoColumnHeader)
        wxStyle |= wxLC_NO_HEADER;
    if (exStyle & kLvsExGridLines)
        wxStyle |= wxLC_HRULES | wxLC_VRULES;
    return wxStyle;
}

wxListColumnFormat WxColumnFormat(int format) {
    switch (format & 3) {
    case COLFMT_RIGHT:
        return wxLIST_FORMAT_RIGHT;
    case COLFMT_CENTER:
        return wxLIST_FORMAT_CENTRE;
    default:
        return wxLIST_FORMAT_LEFT;
    }
}

long WxEditorAlign(int align) {
    switch (align) {
    case EDIT_ALIGN_CENTER:
        return wxTE_CENTRE;
    case EDIT_ALIGN_RIGHT:
        return wxTE_RIGHT;
    default:
        return wxTE_LEFT;
    }
}

// The button presses the list handles (only the left ones may open an edit).
const wxEventTypeTag<wxMouseEvent> kMouseButtonEvents[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_DCLICK,
                                                           wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_DCLICK,
                                                           wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK};

bool IsLeftClick(const wxMouseEvent& event) {
    return event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_LEFT_DCLICK;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and styles

CGridListCtrl::CGridListCtrl() = default;

CGridListCtrl::CGridListCtrl(wxWindow* parent, wxWindowID id, const wxRect* rect, StyleBits style) {
    CreateGrid(parent, id, rect, style);
}

CGridListCtrl::~CGridListCtrl() {
    UnbindHandlers();
    if (m_editor) {
        m_editor->Destroy();
        m_editor = nullptr;
    }
}

bool CGridListCtrl::CreateGrid(wxWindow* parent, wxWindowID id, const wxRect* rect,
                               StyleBits style) {
    m_style = ForceWindowStyle(style);
    m_exStyle = ForceExtendedStyle(0);
    m_headerStyle = InitialHeaderStyle(m_style);
    wxRect area;
    if (rect)
        area = *rect;
    else if (parent)
        area = wxRect(wxPoint(0, 0), parent->GetClientSize());
    const long border = (m_style & kWsBorder) ? wxBORDER_THEME : wxBORDER_NONE;
    if (!wxListCtrl::Create(parent, id, area.GetPosition(), area.GetSize(),
                            WxListStyle(m_style, m_exStyle) | border))
        return false;
    BindHandlers();
    return true;
}

void CGridListCtrl::ApplyStyleToWindow() {
    const long current = GetWindowStyleFlag();
    const long wanted = (current & ~kMappedWxStyles) | WxListStyle(m_style, m_exStyle);
    if (wanted != current)
        SetWindowStyleFlag(wanted);
}

bool CGridListCtrl::ModifyStyle(StyleBits remove, StyleBits add, unsigned /*flags*/) {
    const StyleBits before = m_style;
    m_style = ApplyModifyStyle(m_style, remove, add);
    m_headerStyle = HeaderStyleAfterStyleChange(m_headerStyle, before, m_style);
    if (m_style == before)
        return false;
    ApplyStyleToWindow();
    return true;
}

StyleBits CGridListCtrl::SetExtendedStyle(StyleBits style) {
    const StyleBits previous = m_exStyle;
    m_exStyle = ForceExtendedStyle(style);
    ApplyStyleToWindow();
    return previous;
}

void CGridListCtrl::ShowGridLines(bool show) {
    SetExtendedStyle(WithGridLines(m_exStyle, show));
}

wxImageList* CGridListCtrl::SetImageList(wxImageList* list) {
    wxImageList* previous = m_smallImages;
    m_smallImages = list;
    wxListCtrl::SetImageList(list, wxIMAGE_LIST_SMALL);
    return previous;
}

wxImageList* CGridListCtrl::GetImageList() const {
    return m_smallImages;
}

// ---------------------------------------------------------------------------
// Columns

bool CGridListCtrl::IsValidColumn(int col) const {
    return col >= 0 && col < GetColumnCount();
}

bool CGridListCtrl::IsColumnEditable(int col) const {
    return col >= 0 && col < static_cast<int>(m_columnEditable.size()) &&
           m_columnEditable[static_cast<size_t>(col)] != 0;
}

bool CGridListCtrl::SetColumnSpec(const wxString& columnSpec) {
    DeleteRows(RS_ALL);
    DeleteAllColumns();
    EndCellEdit(true);

    // Separators, blanks and numbers are ASCII, so the grammar reads the same
    // on UTF-8 bytes as on code page 936 and no heading can fail to convert.
    const wxScopedCharBuffer utf8 = columnSpec.utf8_str();
    const std::vector<ColumnSpecEntry> entries =
        ParseColumnSpec(std::string_view(utf8.data(), utf8.length()));

    // Flags are numbered by the column made, so a piece that makes no column
    // shifts nothing.
    m_columnEditable.clear();
    bool inserted = false;
    for (const ColumnSpecEntry& entry : entries) {
        m_columnEditable.push_back(entry.editable ? 1 : 0);
        if (InsertColumn(GetColumnCount(), wxString::FromUTF8(entry.heading), entry.format,
                         entry.width, -1) >= 0)
            inserted = true;
    }
    return inserted;
}

int CGridListCtrl::InsertColumn(int col, const wxString& heading, int format, int width,
                                int /*subItem*/) {
    EndCellEdit(true);
    if (col < 0)
        return -1;
    col = std::min(col, GetColumnCount());
    const long index = wxListCtrl::InsertColumn(col, heading, WxColumnFormat(format), width);
    if (index < 0)
        return -1;
    const auto at = static_cast<std::ptrdiff_t>(index);
    const ColorRef text = SystemWindowTextColour();
    const ColorRef back = SystemWindowColour();
    for (GridRow& row : m_rows) {
        row.texts.insert(row.texts.begin() + std::min(at, std::ssize(row.texts)), wxString());
        row.images.insert(row.images.begin() + std::min(at, std::ssize(row.images)), -1);
        row.record.colors.InsertColumn(static_cast<size_t>(index), text, back);
    }
    Refresh();
    return static_cast<int>(index);
}

bool CGridListCtrl::DeleteColumn(int col) {
    EndCellEdit(true);
    if (!IsValidColumn(col) || !wxListCtrl::DeleteColumn(col))
        return false;
    for (GridRow& row : m_rows) {
        if (col < std::ssize(row.texts))
            row.texts.erase(row.texts.begin() + col);
        if (col < std::ssize(row.images))
            row.images.erase(row.images.begin() + col);
        row.record.colors.EraseColumn(static_cast<size_t>(col));
    }
    Refresh();
    return true;
}

bool CGridListCtrl::DeleteAllColumns() {
    while (GetColumnCount() > 0) {
        if (!DeleteColumn(0))
            break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Rows and their records

GridRowRecord* CGridListCtrl::RecordOf(int row) const {
    if (row < 0 || row >= std::ssize(m_rows))
        return nullptr;
    return const_cast<GridRowRecord*>(&m_rows[static_cast<size_t>(row)].record);
}

const GridRowRecord* CGridListCtrl::GetRowRecord(int row) const {
    return RecordOf(row);
}

const wxString& CGridListCtrl::CellText(int row, int col) const {
    static const wxString empty;
    if (row < 0 || row >= std::ssize(m_rows))
        return empty;
    const std::vector<wxString>& texts = m_rows[static_cast<size_t>(row)].texts;
    return col >= 0 && col < std::ssize(texts) ? texts[static_cast<size_t>(col)] : empty;
}

void CGridListCtrl::SetStoredText(int row, int col, const wxString& text) {
    m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(col)] = text;
    RefreshItem(row);
}

wxString CGridListCtrl::OnGetItemText(long item, long column) const {
    return CellText(static_cast<int>(item), static_cast<int>(column));
}

int CGridListCtrl::OnGetItemImage(long item) const {
    return OnGetItemColumnImage(item, 0);
}

int CGridListCtrl::OnGetItemColumnImage(long item, long column) const {
    if (item < 0 || item >= std::ssize(m_rows))
        return -1;
    const std::vector<int>& images = m_rows[static_cast<size_t>(item)].images;
    return column >= 0 && column < std::ssize(images) ? images[static_cast<size_t>(column)] : -1;
}

wxItemAttr* CGridListCtrl::OnGetItemAttr(long item) const {
    const GridRowRecord* record = RecordOf(static_cast<int>(item));
    if (!record || record->colors.ColumnCount() == 0)
        return nullptr;
    m_rowAttr.SetBackgroundColour(ToWxColour(record->colors.backColors.front()));
    m_rowAttr.SetTextColour(ToWxColour(record->colors.textColors.front()));
    return &m_rowAttr;
}

bool CGridListCtrl::IsValidRow(int row) const {
    return row >= 0 && row < GetItemCount();
}

void CGridListCtrl::ClearSortMark() {
    m_sortColumn = -1;
    m_sortAscending = true;
}

int CGridListCtrl::InsertRow(int index, const wxString& text, int image) {
    EndCellEdit(true);
    ClearSortMark();
    // A report list without columns has no cell to put the text in.
    const int columns = GetColumnCount();
    if (index < 0 || columns == 0)
        return -1;
    const int count = GetItemCount();
    index = std::min(index, count);

    // Selection and focus are kept by index: note those at and after the new
    // row, to move them down by one.
    std::vector<long> selected;
    long focused = -1;
    if (index < count) {
        for (long row = index - 1;
             (row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            selected.push_back(row);
        const long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (current >= index)
            focused = current;
    }

    GridRow row;
    row.texts.assign(static_cast<size_t>(columns), wxString());
    row.texts.front() = text;
    row.images.assign(static_cast<size_t>(columns), -1);
    row.images.front() = image;
    row.record.colors =
        GridRowColors(static_cast<size_t>(columns), SystemWindowTextColour(), SystemWindowColour());
    m_rows.insert(m_rows.begin() + index, std::move(row));
    SetItemCount(count + 1);

    if (focused >= 0)
        SetItemState(focused + 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        SetItemState(*it, 0, wxLIST_STATE_SELECTED);
    for (long moved : selected)
        SetItemState(moved + 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (index < count)
        Refresh();
    return index;
}

bool CGridListCtrl::SetCellText(int row, int col, const wxString& text) {
    EndCellEdit(true);
    ClearSortMark();
    if (!IsValidRow(row) || !IsValidColumn(col))
        return false;
    SetStoredText(row, col, text);
    return true;
}

bool CGridListCtrl::DeleteRow(int row, bool selectNext) {
    EndCellEdit(!(IsCellEditing() && m_editRow == row));
    // Nothing to delete: select nothing either.
    if (!IsValidRow(row))
        return false;
    if (selectNext)
        SetRowStates(row + 1, RS_SELECTED);
    // wx moves selection and focus up and tells the parent, which may still
    // read the row; it leaves the store afterwards.
    if (!wxListCtrl::DeleteItem(row))
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

int CGridListCtrl::DeleteRows(int states) {
    EndCellEdit(false);
    const int count = GetItemCount();
    wxWindowUpdateLocker noUpdates(this);
    if (states & RS_ALL) {
        if (count > 0)
            wxListCtrl::DeleteAllItems();
        m_rows.clear();
        return count;
    }
    int deleted = 0;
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

int CGridListCtrl::GetRowCount(int states) const {
    if (states == RS_ALL)
        return GetItemCount();
    int matching = 0;
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (RowStatesMatch(row, states))
            ++matching;
    }
    return matching;
}

bool CGridListCtrl::SetCellImage(int row, int col, int image) {
    if (!IsValidRow(row) || !IsValidColumn(col))
        return false;
    m_rows[static_cast<size_t>(row)].images[static_cast<size_t>(col)] = image;
    RefreshItem(row);
    return true;
}

int CGridListCtrl::GetCellImage(int row, int col) const {
    if (!IsValidRow(row) || !IsValidColumn(col))
        return -1;
    return OnGetItemColumnImage(row, col);
}

// ---------------------------------------------------------------------------
// Row states

int CGridListCtrl::GetRowStates(int row) const {
    const bool valid = IsValidRow(row);
    const GridRowRecord* record = RecordOf(row);
    int states = 0;
    states |= valid && GetItemState(row, wxLIST_STATE_SELECTED) ? RS_SELECTED : RS_UNSELECTED;
    states |= record && record->checked ? RS_CHECKED : RS_UNCHECKED;
    states |= valid && GetItemState(row, wxLIST_STATE_FOCUSED) ? RS_FOCUSED : RS_UNFOCUSED;
    return states;
}

bool CGridListCtrl::RowStatesMatch(int row, int states) const {
    if (states == 0)
        return false;
    if (states & RS_ALL)
        return true;
    return (GetRowStates(row) & states) == states;
}

bool CGridListCtrl::SetRowStates(int row, int states) {
    if (states == 0)
        return false;
    const bool valid = IsValidRow(row);
    bool ok = true;
    auto setState = [&](long state, long mask) {
        ok = (valid && SetItemState(row, state, mask)) && ok;
    };
    auto setCheck = [&](bool checked) {
        GridRowRecord* record = RecordOf(row);
        if (record)
            record->checked = checked;
        ok = record != nullptr && ok;
    };
    if (states & RS_SELECTED)
        setState(wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (states & RS_UNSELECTED)
        setState(0, wxLIST_STATE_SELECTED);
    if (states & RS_CHECKED)
        setCheck(true);
    if (states & RS_UNCHECKED)
        setCheck(false);
    if (states & RS_FOCUSED)
        setState(wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    if (states & RS_UNFOCUSED)
        setState(0, wxLIST_STATE_FOCUSED);
    return ok;
}

int CGridListCtrl::SetAllRowStates(int filter, int states) {
    if (filter == 0 || states == 0)
        return 0;
    int applied = 0;
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (filter == RS_ALL || RowStatesMatch(row, filter)) {
            SetRowStates(row, states);
            ++applied;
        }
    }
    return applied;
}

// ---------------------------------------------------------------------------
// Colours

void CGridListCtrl::SetCellBkColor(int row, int col, ColorRef colour, bool redraw) {
    if (colour == kDefaultWindowColor)
        colour = SystemWindowColour();
    const bool oneRow = IsValidRow(row);
    const bool oneColumn = IsValidColumn(col);
    const int firstRow = oneRow ? row : 0;
    const int endRow = oneRow ? row + 1 : GetItemCount();
    for (int r = firstRow; r < endRow; ++r) {
        GridRowRecord* record = RecordOf(r);
        if (!record)
            continue;
        std::vector<ColorRef>& backs = record->colors.backColors;
        if (oneColumn) {
            if (static_cast<size_t>(col) < backs.size())
                backs[static_cast<size_t>(col)] = colour;
        } else {
            std::fill(backs.begin(), backs.end(), colour);
        }
    }
    // The list repaints as soon as the event loop runs. A synchronous repaint
    // per call costs a whole paint of the list each time: 15 ms under GTK,
    // two and a half minutes for a view that colours 10,000 rows one by one.
    if (redraw)
        Refresh();
}

// ---------------------------------------------------------------------------
// Sorting

bool CGridListCtrl::IsHeaderSortEnabled() const {
    return !(m_style & kLvsNoColumnHeader) && (m_headerStyle & kHdsButtons);
}

bool CGridListCtrl::EnableHeaderSort(bool enable) {
    if (m_style & kLvsNoColumnHeader)
        return false;
    if (enable) {
        m_headerStyle |= kHdsButtons;
    } else {
        m_headerStyle &= ~kHdsButtons;
        ClearSortMark();
    }
    Refresh();
    Update();
    return true;
}

void CGridListCtrl::OnColumnClick(wxListEvent& event) {
    // A header without buttons does not react to clicks.
    if (!IsHeaderSortEnabled())
        return;
    const int col = event.GetColumn();
    if (col == m_sortColumn)
        SortByColumn(col, !m_sortAscending);
    else
        SortByColumn(col, true);
}

void CGridListCtrl::SortByColumn(int col, bool ascending) {
    EndCellEdit(true);
    if (!IsValidColumn(col) || !IsHeaderSortEnabled())
        return;
    m_sortColumn = col;
    m_sortAscending = ascending;
    SortRows(0, GetRowCount(RS_ALL) - 1);
    Notify(EVT_GRID_SORTED, WM_GRID_SORTED, m_sortColumn, m_sortAscending ? 1 : 0);
}

int CGridListCtrl::CompareRows(int row1, int row2) const {
    if (!IsValidColumn(m_sortColumn))
        return 0;
    cp936::SortKey(CellText(row1, m_sortColumn), m_keyA);
    cp936::SortKey(CellText(row2, m_sortColumn), m_keyB);
    return CompareCellTexts(m_keyA, m_keyB);
}

bool CGridListCtrl::SortRows(int first, int last) {
    if (!(first < last && IsValidRow(first) && IsValidRow(last)))
        return false;

    std::vector<int> order(static_cast<size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    QuickSortRowIndexes(order, m_sortAscending,
                        [this](int row1, int row2) { return CompareRows(row1, row2); });

    // Each row moves whole: texts, images and record. Its selection, focus and
    // check state are then written to its new position.
    std::vector<GridRow> moved;
    std::vector<int> states;
    moved.reserve(order.size());
    states.reserve(order.size());
    for (int row : order) {
        states.push_back(GetRowStates(row));
        moved.push_back(std::move(m_rows[static_cast<size_t>(row)]));
    }
    wxWindowUpdateLocker noUpdates(this);
    for (size_t k = 0; k < moved.size(); ++k) {
        const int row = first + static_cast<int>(k);
        m_rows[static_cast<size_t>(row)] = std::move(moved[k]);
        SetRowStates(row, states[k]);
    }
    RefreshItems(first, last);
    return true;
}

// ---------------------------------------------------------------------------
// Notifications

void CGridListCtrl::Notify(const wxEventType& type, int message, long wParam, long lParam) {
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    GridNotifyEvent event(type, GetId(), message, wParam, lParam);
    event.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(event);
}

// ---------------------------------------------------------------------------
// In-place editing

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

void CGridListCtrl::EnableCellEditing(bool enable) {
    if (!enable)
        EndCellEdit(true);
    m_editingEnabled = enable;
}

bool CGridListCtrl::IsCellEditing() const {
    return m_editingEnabled && IsValidRow(m_editRow) && IsValidColumn(m_editColumn);
}

int CGridListCtrl::GetColumnEditAlign(int col) const {
    if ((m_style & kLvsNoColumnHeader) || !IsValidColumn(col))
        return EDIT_ALIGN_LEFT;
    wxListItem item;
    item.SetMask(wxLIST_MASK_FORMAT);
    if (!GetColumn(col, item))
        return EDIT_ALIGN_LEFT;
    switch (item.GetAlign()) {
    case wxLIST_FORMAT_CENTRE:
        return EDIT_ALIGN_CENTER;
    case wxLIST_FORMAT_RIGHT:
        return EDIT_ALIGN_RIGHT;
    default:
        return EDIT_ALIGN_LEFT;
    }
}

bool CGridListCtrl::CreateEditor(int align) {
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
    if (!editor->Create(GetListArea(), wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1, 1), style)) {
        delete editor;
        return false;
    }
    m_editor = editor;
    return true;
}

void CGridListCtrl::PlaceEditor(int row, int col) {
    wxRect rect;
    if (!GetSubItemRect(row, col, rect, wxLIST_RECT_LABEL))
        return;
    wxWindow* area = GetListArea();
    if (area != this)
        rect.Offset(-area->GetPosition());
    if (col > 0 && m_smallImages && GetCellImage(row, col) >= 0) {
        rect.x += 16;
        rect.width -= 16;
    }
    m_editor->SetSize(rect);
}

bool CGridListCtrl::StartCellEdit(int row, int col) {
    if (!m_editingEnabled || !IsValidRow(row) || !IsValidColumn(col) || !IsColumnEditable(col))
        return false;
    if (IsCellEditing() && m_editRow == row && m_editColumn == col)
        return true;
    EndCellEdit(true);
    // The parent, told of the commit, may have changed the rows.
    if (!IsValidRow(row) || !IsValidColumn(col))
        return false;

    m_editRow = row;
    m_editColumn = col;
    SetAllRowStates(RS_SELECTED, RS_UNSELECTED);
    SetRowStates(row, RS_SELECTED | RS_FOCUSED);

    const int align = GetColumnEditAlign(col);
    if (!m_editor || align != m_editorAlign) {
        m_editorAlign = align;
        if (!CreateEditor(align)) {
            m_editRow = -1;
            m_editColumn = -1;
            return false;
        }
    }
    m_editor->SetFont(GetFont());
    PlaceEditor(row, col);
    m_editor->ChangeValue(CellText(row, col));
    m_editor->Show();
    m_editor->SelectAll();
    m_editor->SetFocus();
    return true;
}

bool CGridListCtrl::EndCellEdit(bool commit) {
    const bool open = IsCellEditing();
    const int row = m_editRow;
    const int col = m_editColumn;
    const wxString text = open && m_editor ? m_editor->GetValue() : wxString();

    // The edit is closed before the parent hears of it, so that whatever the
    // parent does to the list meets no open edit.
    if (m_editor && m_editor->IsShown()) {
        if (wxWindow::FindFocus() == m_editor)
            GetListArea()->SetFocus();
        m_editor->Hide();
    }
    m_editRow = -1;
    m_editColumn = -1;
    if (!open || !commit || text == CellText(row, col))
        return false;

    SetStoredText(row, col, text);
    ClearSortMark();
    Notify(EVT_GRID_CELLEDITED, WM_GRID_CELLEDITED, row, col);
    return true;
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

void CGridListCtrl::BindHandlers() {
    Bind(wxEVT_CHAR_HOOK, &CGridListCtrl::OnCharHook, this);
    Bind(wxEVT_LIST_COL_CLICK, &CGridListCtrl::OnColumnClick, this);
    m_mouseArea = GetListArea();
    for (const auto& type : kMouseButtonEvents)
        m_mouseArea->Bind(type, &CGridListCtrl::OnAreaMouse, this);
}

void CGridListCtrl::UnbindHandlers() {
    Unbind(wxEVT_CHAR_HOOK, &CGridListCtrl::OnCharHook, this);
    Unbind(wxEVT_LIST_COL_CLICK, &CGridListCtrl::OnColumnClick, this);
    if (m_mouseArea) {
        for (const auto& type : kMouseButtonEvents)
            m_mouseArea->Unbind(type, &CGridListCtrl::OnAreaMouse, this);
        m_mouseArea = nullptr;
    }
}

void CGridListCtrl::OnCharHook(wxKeyEvent& event) {
    if (!HandleKey(event.GetKeyCode()))
        event.Skip();
}

// The keys of the list and of its editor, before either sees them. True when
// the key is used up here.
bool CGridListCtrl::HandleKey(int keyCode) {
    const bool editing = IsCellEditing();
    const int row = m_editRow;
    const int col = m_editColumn;
    switch (keyCode) {
    case WXK_TAB:
        if (!editing)
            return false;
        EndCellEdit(true);
        // Wraps within the row; a read-only next column leaves no edit open.
        StartCellEdit(row, col == GetColumnCount() - 1 ? 0 : col + 1);
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!editing)
            return false;
        EndCellEdit(true);
        return true;
    case WXK_ESCAPE:
        if (!editing)
            return false;
        EndCellEdit(false);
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
        if (up ? row == 0 : row == GetItemCount() - 1)
            return true;
        const int target = up ? row - 1 : row + 1;
        EndCellEdit(true);
        StartCellEdit(target, col);
        if (IsValidRow(target))
            EnsureVisible(target);
        return true;
    }
    case WXK_SPACE:
        // Without an edit the space key never reaches the list.
        return !editing;
    default:
        return false;
    }
}

int CGridListCtrl::HitTestCell(const wxPoint& areaPoint, int& col) const {
    col = -1;
    int flags = 0;
    const long row = HitTest(areaPoint, flags);
    if (row < 0 || row >= GetItemCount())
        return -1;
    const wxWindow* area = GetListArea();
    const int columns = GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        wxRect cell;
        if (!GetSubItemRect(row, c, cell, wxLIST_RECT_BOUNDS))
            continue;
        if (area != this)
            cell.Offset(-area->GetPosition());
        if (areaPoint.x >= cell.x && areaPoint.x < cell.x + cell.width) {
            col = c;
            break;
        }
    }
    return static_cast<int>(row);
}

void CGridListCtrl::OnAreaMouse(wxMouseEvent& event) {
    // The list's own handling of a click re-sent below.
    if (m_inDefaultMouse) {
        event.Skip();
        return;
    }
    int col = -1;
    const int row = HitTestCell(event.GetPosition(), col);
    const bool wasEditing = IsCellEditing();
    // Any click in the list commits and closes an open edit.
    EndCellEdit(true);
    const bool left = IsLeftClick(event);
    const bool wasSelectedAndFocused =
        left && row >= 0 && RowStatesMatch(row, RS_SELECTED | RS_FOCUSED);
    const bool mayStartEdit = left && m_editingEnabled && !wasEditing && wasSelectedAndFocused;

    wxWindow* area = GetListArea();
#if GRID_NATIVE_LIST
    // The native list handles the click once this handler returns.
    event.Skip();
    if (mayStartEdit)
        CallAfter([this, row, col] { StartCellEdit(row, col); });
    (void)area;
#else
    // Let the list select, focus and scroll now, then decide on the edit.
    {
        wxMouseEvent copy(event);
        m_inDefaultMouse = true;
        area->GetEventHandler()->ProcessEvent(copy);
        m_inDefaultMouse = false;
    }
    if (mayStartEdit)
        StartCellEdit(row, col);
    if (!IsCellEditing() && wxWindow::FindFocus() != area)
        area->SetFocus();
#endif
}
