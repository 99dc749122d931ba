// Harness of the report list GUI tests: a real frame holding a
// CGridListCtrl under Xvfb, the parent's notifications recorded, and mouse
// and key presses delivered to the real windows the way wxGTK delivers them.
#pragma once

#include "ui/reportlist/grid_list_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

// Lets GTK and wx run: pending events, idle processing (the generic list lays
// out its rows in idle time).
void Pump();

// The lock-record view's column string.
extern const char* const kLockColumns;

struct Notification {
    int message;
    long wParam;
    long lParam;
};

// A frame with a panel (the list's parent, which records notifications) and
// the list, created with CreateGrid as the views do.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(0); }
    void TearDown() override;

    // Destroys any previous frame and makes a new one with this list style.
    void Make(StyleBits style);
    // Columns from a UTF-8 column string.
    void Columns(const char* columnSpec);
    // Appends a row with the given cell texts (UTF-8).
    int AddRow(const std::vector<std::string>& cells);
    // The texts of one column, top to bottom (UTF-8).
    std::vector<std::string> ColumnTexts(int col) const;
    std::string Cell(int row, int col) const;

    // A mouse button press on the middle of a cell, through the list area;
    // the release follows for button-down events.
    void Click(int row, int col, wxEventType type = wxEVT_LEFT_DOWN);
    // A click on a column heading, through the header window.
    void ClickHeader(int col);
    // A key press as wxGTK delivers it: wxEVT_CHAR_HOOK to `target` (which
    // propagates upwards), then, unless used up, wxEVT_KEY_DOWN and wxEVT_CHAR
    // to `target`. True when the key was used up by the char hook.
    bool PressKey(wxWindow* target, int keyCode);
    // Types into the open editor (replacing its text).
    void TypeIntoEditor(const char* utf8);
    // Real input through the X server (XTest): the frame is made the active
    // window first, then the key presses go to whichever window GTK gives
    // the keyboard focus to. `text` is plain ASCII letters and digits.
    void RealKey(int keyCode);
    void RealText(const char* text);

    std::vector<Notification> Notifications(int message) const;

    wxFrame* m_frame = nullptr;
    wxPanel* m_parent = nullptr;
    CGridListCtrl* m_list = nullptr;
    std::vector<Notification> m_notifications;
};

wxString U8(const char* utf8);
std::string ToU8(const wxString& text);

// The system colours a fresh cell takes, as colour values.
ColorRef WindowColour();
ColorRef WindowTextColour();
wxColour ToWx(ColorRef colour);
