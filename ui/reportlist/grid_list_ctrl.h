// CGridListCtrl: the program's one list control, a wxListCtrl always in report
// view, with
//   - columns built from one column string (heading, width, alignment,
//     editable flag),
//   - a colour record per row (one text and one background colour per column),
//   - window and extended styles held as Win32 bit masks with forced bits,
//   - row-state operations (select, focus, check),
//   - typed sorting on a header click,
//   - in-place editing of the editable columns.
// How it sits on wx (virtual list over its own row store, colours, editing):
// docs/REPORT_LIST.md.
#pragma once

#include "ui/reportlist/grid_cell_editor.h"
#include "ui/reportlist/grid_events.h"
#include "ui/reportlist/grid_row_colors.h"
#include "ui/reportlist/grid_row_store.h"
#include "ui/reportlist/list_styles.h"
#include "ui/reportlist/row_states.h"

#include <wx/listctrl.h>

class wxTextCtrl;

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
    // Adds many rows in one step: at `index` (appended when at or past the
    // row count) while the list is unsorted, each at its place in the order
    // of the heading sort otherwise, which then stays in force. Selection,
    // focus and check state stay with their rows; a view that showed the
    // last row shows the new last row, any other keeps its top row. Every
    // row needs one cell per column. Returns how many rows
    // were added, or -1 (nothing added) for a negative index or rows of
    // another column count.
    int AddRows(int index, std::vector<GridRow> rows);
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

    // --- In-place editing (grid_cell_editor.h) ---

    void EnableCellEditing(bool enable) { m_cellEdit.Enable(enable); }
    bool IsCellEditingEnabled() const { return m_cellEdit.IsEnabled(); }
    bool IsCellEditing() const { return m_cellEdit.IsOpen(); }
    int GetColumnEditAlign(int col) const;
    bool StartCellEdit(int row, int col) { return m_cellEdit.Start(row, col); }
    // Closes an open edit; true only when a changed text was committed.
    bool EndCellEdit(bool commit) { return m_cellEdit.End(commit); }
    int GetEditRow() const { return m_cellEdit.Row(); }
    int GetEditColumn() const { return m_cellEdit.Column(); }
    // The editor window (null before the first edit).
    wxTextCtrl* GetCellEditor() const { return m_cellEdit.Window(); }
    // The window that receives the list's mouse events and hosts the editor.
    wxWindow* GetListArea() const;

private:
    friend class GridCellEditor;

    // wxListCtrl's own ways of adding and changing rows would bypass the row
    // store (the list is virtual: its texts, images and colours come from the
    // store): hidden, so that calling them on a CGridListCtrl does not
    // compile. InsertRow, SetCellText, SetCellImage and SetCellBkColor are
    // the ways in.
    template <class... Args> void InsertItem(Args&&...) = delete;
    template <class... Args> void SetItem(Args&&...) = delete;
    template <class... Args> void SetItemText(Args&&...) = delete;
    template <class... Args> void SetItemImage(Args&&...) = delete;
    template <class... Args> void SetItemColumnImage(Args&&...) = delete;
    template <class... Args> void SetItemData(Args&&...) = delete;
    template <class... Args> void SetItemPtrData(Args&&...) = delete;
    template <class... Args> void SetItemBackgroundColour(Args&&...) = delete;
    template <class... Args> void SetItemTextColour(Args&&...) = delete;
    template <class... Args> void SetItemCount(Args&&...) = delete;
    template <class... Args> void SortItems(Args&&...) = delete;
    template <class... Args> void EditLabel(Args&&...) = delete;

    // Writes an edited text into its cell and tells the parent; false when
    // the text equals the cell's (byte for byte).
    bool CommitEditedText(int row, int col, const wxString& text);
    void SetStoredText(int row, int col, const wxString& text);

    // What the virtual list shows.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    void ApplyStyleToWindow();
    void ClearSortMark();
    // Scrolls so that `row` is the top row of the view (as far as it goes).
    void ScrollToTopRow(long row);
    bool IsValidColumn(int col) const;
    void Notify(const wxEventType& type, int message, long wParam, long lParam);
    void OnColumnClick(wxListEvent& event);

    GridCellEditor m_cellEdit{*this};
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    std::vector<int> m_columnEditable;
    GridRowStore m_rows;
    // Filled for wx by OnGetItemAttr.
    mutable wxItemAttr m_rowAttr;

    StyleBits m_style = 0;
    StyleBits m_exStyle = 0;
    StyleBits m_headerStyle = 0;
    wxImageList* m_smallImages = nullptr;
};
