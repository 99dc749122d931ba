/*
 * Creates the flat push button; style 3 replaces any border bits with wxBORDER_NONE.
 */
#include "ui/toolkit/gui_button.h"

CGuiButton::CGuiButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size)
    : wxButton(parent, id, label, pos, size) {}

void CGuiButton::SetStyleBorder(int style) {
    if (style == 3)
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    // Every call repaints, whatever the style value.
    Refresh();
}
