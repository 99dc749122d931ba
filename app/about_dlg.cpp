/*
 * Builds the modal About dialog in code. The client area, the icon, two text lines and the OK
 * button are each placed by rectangles that DialogRect computes from fixed template coordinates.
 */
#include "app/about_dlg.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/toolkit/form_layout.h"
#include "res/icons.h"

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Quillon", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    SetClientSize(DialogRect(this, 0, 0, 254, 74).GetSize());
    new wxStaticBitmap(this, wxID_ANY, LoadSvgIcon("program", wxSize(32, 32)),
                       DialogRect(this, 11, 14, 21, 20).GetPosition());
    // Each control is created at the default place, then gets both position and size from one
    // DialogRect.
    auto place = [this](wxWindow* control, int x, int y, int w, int h) {
        control->SetSize(DialogRect(this, x, y, w, h));
    };
    place(new wxStaticText(this, wxID_ANY, "Quillon Version 1.0"), 40, 14, 150, 8);
    place(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Copyright © 2026 Norvane-Harlo")),
          40, 30, 150, 8);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    place(ok, 197, 7, 50, 14);
    ok->SetDefault();
    // Escape closes the dialog with wxID_OK, the same result as the button, since the dialog has
    // no cancel button.
    SetEscapeId(wxID_OK);
    CentreOnParent();
}
