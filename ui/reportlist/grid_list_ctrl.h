// CGridListCtrl: the program's one list control, a wxListCtrl always in report
// view, with
//   - columns built from one column string (heading, width, alignment,
//     editable flag),
//   - a colour record per row (one text and one background colour per column),
//   - window and extended styles held as Win32 bit masks with forced bits,
//   - row-state operations (select, focus, check),
//   - typed sorting on a header click,
//   - in-place editing of the editable columns.
//
// How it sits on wx:
//   - Styles. GetStyle()/GetExtendedStyle() are the Win32 values (see
//     list_styles.h for the forced bits). The bits with a wx equivalent are
//     mapped onto the window: LVS_SINGLESEL -> wxLC_SINGLE_SEL,
//     LVS_NOCOLUMNHEADER -> wxLC_NO_HEADER, grid lines -> wxLC_HRULES |
//     wxLC_VRULES, WS_BORDER (at creation) -> wxBORDER_THEME. The header's
//     HDS_BUTTONS bit is kept here: it starts on unless the list was made with
//     LVS_NOSORTHEADER and decides whether header clicks sort.
//   - Rows. The wx list is virtual (wxLC_VIRTUAL): the control keeps every
//     row - its cell texts, cell images and GridRowRecord (colours and check
//     state) - in its own store and the list shows them from there. A
//     non-virtual generic wxListCtrl measures the text of every cell it is
//     given, which makes filling 10,000 rows of eight cells take over a
//     second; the virtual one costs nothing per cell. wx keeps selection and
//     focus, by index; the control moves them along when a row is inserted
//     above them, and wx does when one is deleted. A row moves whole when
//     sorting (texts, images, record) and its selection, focus and check
//     state are written to its new position. wx's check boxes are never
//     turned on, so the check state lives in the record.
//     Rows are added and changed only through the control (InsertRow,
//     SetCellText, SetCellImage); wxListCtrl::GetItemText, GetItemState,
//     GetNextItem and the like read them as usual.
//   - Colours. Every cell's colours are recorded. wx draws one background and
//     one text colour per row, so each row is shown in the colours of its
//     column 0; whole-row colours (the only kind the views use) therefore
//     show on every platform. SetCellBkColor's redraw asks for a repaint at
//     the next turn of the event loop rather than painting at once (a
//     synchronous paint costs about 15 ms under GTK, per row coloured).
//   - Texts are wx strings. Sorting compares their code page 936 bytes.
//   - Notifications go to the parent as GridNotifyEvent (grid_events.h).
//     EndCellEdit closes the edit before it tells the parent of the changed
//     cell, so that the parent may change any cell, the edited one included,
//     without reopening or recommitting the edit.
//   - Editing. The editor is a wxTextCtrl child of the list area, made on the
//     first edit, hidden between edits and made anew when the alignment of
//     the edited column differs from the last one. Keys are examined in a
//     wxEVT_CHAR_HOOK handler of the control, which sees the keys of the list
//     and of the editor before either does. Mouse buttons are handled on the
//     list area: the window that receives them (the main window of the
//     generic wxListCtrl, the control itself where the list is native).
//   - Indexes outside the list are refused here, with the result the list
//     would give (0, false or -1), before wx sees them.
#pragma once

#include "grid_events.h"
#include "grid_row_colors.h"
#include "list_styles.h"
#include "row_states.h"

#include <string>
#include <vector>

#include <wx/listctrl.h>

class wxTextCtrl;

// What the control keeps for a row besides its cells: its colours and its
// check state.
struct GridRowRecord {
    GridRowColors colors;
    bool checked = false;
};

// One row of the list: one text and one image index per column, and the
// record.
struct GridRow {
    std::vector<wxString> texts;
    std::vector<int> images;
    GridRowRecord record;
};

// Alignment of the in-place editor.
enum EditAlign : int {
    EDIT_ALIGN_LEFT = 0,
    EDIT_ALIGN_CENTER = 1,
    EDIT_ALIGN_RIGHT = 2,
};

class CGridListCtrl : public wxListCtrl {
public:
    CGridListCtrl();
    // Creates the control at once (see CreateGrid).
    CGridListCtrl(wxWindow* parent, wxWindowID id, const wxRect* rect = nullptr,
                  StyleBits style = 0);
    ~CGridListCtrl() override;

    CGridListCtrl(const CGridListCtrl&) = delete;
    CGridListCtrl& operator=(const CGridListCtrl&) = delete;

    // --- Styles and creation ---

    // Creates the window with the forced form of the Win32 `style`; `rect`
    // null means the parent's client rectangle. The extended style starts as
    // full-row selection and sub-item images.
    virtual bool CreateGrid(wxWindow* parent, wxWindowID id, const wxRect* rect, StyleBits style);

    StyleBits GetStyle() const { return m_style; }
    StyleBits GetExtendedStyle() const { return m_exStyle; }
    StyleBits GetHeaderStyle() const { return m_headerStyle; }

    // Removes and adds window style bits, keeping the forced ones: child,
    // visible and the scroll bars are never removed, and the view stays a
    // report. `flags` is accepted for compatibility and not used. True when
    // the style changed.
    bool ModifyStyle(StyleBits remove, StyleBits add, unsigned flags = 0);
    // Sets the extended style to `style` plus full-row selection and sub-item
    // images; returns the previous extended style.
    StyleBits SetExtendedStyle(StyleBits style);
    void ShowGridLines(bool show);

    // The small image list (not owned). Returns the previous one.
    wxImageList* SetImageList(wxImageList* list);
    wxImageList* GetImageList() const;
    using wxListCtrl::GetImageList;
    using wxListCtrl::SetImageList;

    // --- Columns ---

    // Rebuilds all columns from "heading, width, alignment, editable; ...".
    // Deletes every row first. True when at least one column was made.
    bool SetColumnSpec(const wxString& columnSpec);
    // `format`: 0 left, 1 right, 2 centre (the Win32 column formats). Ends an
    // open edit (committing it) and gives every row a default-coloured cell at
    // the new column. Returns the new column's index or -1.
    int InsertColumn(int col, const wxString& heading, int format = 0, int width = -1,
                     int subItem = -1);
    bool DeleteColumn(int col);
    bool DeleteAllColumns() override;
    bool IsColumnEditable(int col) const;

    // --- Rows ---

    // Inserts a row (appended when `index` is at or past the row count) with
    // its first cell's text and image. Returns its index, or -1 for a
    // negative index or a list without columns.
    int InsertRow(int index, const wxString& text, int image = -1);
    bool SetCellText(int row, int col, const wxString& text);
    // Deletes a row; with `selectNext` the row after it is selected first (it
    // takes the deleted row's place). An edit open on this row is discarded.
    bool DeleteRow(int row, bool selectNext);
    // Deletes the rows that match `states` (all of them with RS_ALL); returns
    // how many.
    int DeleteRows(int states);
    int GetRowCount(int states) const;
    bool IsValidRow(int row) const;
    bool SetCellImage(int row, int col, int image);
    int GetCellImage(int row, int col) const;

    // wxListCtrl's deletions, through the control's row store.
    bool DeleteItem(long item) { return DeleteRow(static_cast<int>(item), false); }
    bool DeleteAllItems() { return DeleteRows(RS_ALL) >= 0; }
    void ClearAll() {
        DeleteRows(RS_ALL);
        DeleteAllColumns();
    }

    // --- Row states (RS_* bits) ---

    int GetRowStates(int row) const;
    bool RowStatesMatch(int row, int states) const;
    bool SetRowStates(int row, int states);
    int SetAllRowStates(int filter, int states);

    // --- Colours ---

    // Sets background colours: a valid row and column colour that cell, an
    // invalid column the whole row, an invalid row that column of every row,
    // neither every cell. `colour` -1 (0xFFFFFFFF) is the window colour.
    void SetCellBkColor(int row, int col, ColorRef colour, bool redraw);
    // The row's record, or null for a row outside the list.
    const GridRowRecord* GetRowRecord(int row) const;

    // --- Sorting ---

    bool EnableHeaderSort(bool enable);
    bool IsHeaderSortEnabled() const;
    void SortByColumn(int col, bool ascending);
    bool SortRows(int first, int last);
    int CompareRows(int row1, int row2) const;
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // --- In-place editing ---

    void EnableCellEditing(bool enable);
    bool IsCellEditingEnabled() const { return m_editingEnabled; }
    bool IsCellEditing() const;
    int GetColumnEditAlign(int col) const;
    bool StartCellEdit(int row, int col);
    // Closes an open edit; true only when a changed text was committed.
    bool EndCellEdit(bool commit);
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }
    // The editor window (null before the first edit).
    wxTextCtrl* GetCellEditor() const { return m_editor; }
    // The window that receives the list's mouse events and hosts the editor.
    wxWindow* GetListArea() const;

private:
    GridRowRecord* RecordOf(int row) const;
    const wxString& CellText(int row, int col) const;
    void SetStoredText(int row, int col, const wxString& text);

    // What the virtual list shows.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    void ApplyStyleToWindow();
    void ClearSortMark();
    bool IsValidColumn(int col) const;
    void Notify(const wxEventType& type, int message, long wParam, long lParam);
    bool CreateEditor(int align);
    void PlaceEditor(int row, int col);
    int HitTestCell(const wxPoint& areaPoint, int& col) const;
    bool HandleKey(int keyCode);

    void BindHandlers();
    void UnbindHandlers();
    void OnCharHook(wxKeyEvent& event);
    void OnAreaMouse(wxMouseEvent& event);
    void OnColumnClick(wxListEvent& event);

    wxTextCtrl* m_editor = nullptr;
    bool m_editingEnabled = false;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_editorAlign = EDIT_ALIGN_LEFT;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    std::vector<int> m_columnEditable;
    std::vector<GridRow> m_rows;
    // Filled for wx by OnGetItemAttr.
    mutable wxItemAttr m_rowAttr;

    StyleBits m_style = 0;
    StyleBits m_exStyle = 0;
    StyleBits m_headerStyle = 0;
    wxImageList* m_smallImages = nullptr;
    bool m_inDefaultMouse = false;
    wxWindow* m_mouseArea = nullptr;

    // Sort key buffers, reused by every comparison.
    mutable std::string m_keyA;
    mutable std::string m_keyB;
};
