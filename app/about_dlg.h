// CAboutDlg: the modal About box: program icon, "Quillon Version 1.0", the
// maker's notice and an OK button.
#pragma once

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent = nullptr);
};
