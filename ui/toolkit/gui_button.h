// CGuiButton: the views' flat push button.
#pragma once

#include <wx/button.h>

class CGuiButton : public wxButton {
public:
    CGuiButton() = default;
    CGuiButton(wxWindow* parent, wxWindowID id, const wxString& label,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetCaption(const wxString& caption) { SetLabel(caption); }
    // 3 is the flat look the views use; other values keep the plain button.
    void SetStyleBorder(int style);
};
