// In-place editing of CGridListCtrl's cells: the editor window, the edit that
// is open, and the key and mouse rules that open, move and close it.
//
// The editor is a wxTextCtrl child of the list area, made on the first edit,
// hidden between edits and made anew when the alignment of the edited column
// differs from the last one. Keys are examined in a wxEVT_CHAR_HOOK handler
// of the list, which sees the keys of the list and of the editor before
// either does. Mouse buttons are handled on the list area: the window that
// receives them (the main window of the generic wxListCtrl, the control
// itself where the list is native).
#pragma once

#include <wx/defs.h>

// The generic wxListCtrl (GTK, macOS) draws its rows in a main window child
// and gets its mouse events there; the Windows one is native.
#if defined(__WXMSW__) && !defined(__WXUNIVERSAL__)
#define GRID_NATIVE_LIST 1
#else
#define GRID_NATIVE_LIST 0
#endif

class CGridListCtrl;
class wxKeyEvent;
class wxMouseEvent;
class wxPoint;
class wxTextCtrl;
class wxWindow;

// Alignment of the in-place editor.
enum EditAlign : int {
    EDIT_ALIGN_LEFT = 0,
    EDIT_ALIGN_CENTER = 1,
    EDIT_ALIGN_RIGHT = 2,
};

class GridCellEditor {
public:
    explicit GridCellEditor(CGridListCtrl& list) : m_list(list) {}
    ~GridCellEditor();
    GridCellEditor(const GridCellEditor&) = delete;
    GridCellEditor& operator=(const GridCellEditor&) = delete;

    // Key and mouse handlers on the list and its area.
    void BindHandlers();
    void UnbindHandlers();

    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    bool IsOpen() const;
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    wxTextCtrl* Window() const { return m_editor; }

    bool Start(int row, int col);
    // True only when a changed text was committed.
    bool End(bool commit);

private:
    bool CreateEditor(int align);
    void PlaceEditor(int row, int col);
    int HitTestCell(const wxPoint& areaPoint, int& col) const;
    bool HandleKey(int keyCode);
    void OnCharHook(wxKeyEvent& event);
    void OnAreaMouse(wxMouseEvent& event);

    CGridListCtrl& m_list;
    wxTextCtrl* m_editor = nullptr;
    bool m_enabled = false;
    int m_row = -1;
    int m_column = -1;
    int m_align = EDIT_ALIGN_LEFT;
    bool m_inDefaultMouse = false;
    wxWindow* m_mouseArea = nullptr;
};
