// CGuiOutLookView: the navigation view: a CGuiFolder filling the view.
// A derived view makes its item controls as children of GetFolder() in its
// OnCreate, after running this class's OnCreate.
#pragma once

#include <wx/panel.h>

class CGuiFolder;

class CGuiOutLookView : public wxPanel {
public:
    CGuiOutLookView() = default;

    // Makes the window, then runs OnCreate; false (the window stays made, the
    // caller destroys it) when OnCreate answers -1.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    CGuiFolder* GetFolder() const { return m_folder; }
    void StyleDispl(int style);

protected:
    // Makes the folder control; 0 on success, -1 on failure.
    virtual int OnCreate();

private:
    void OnSize(wxSizeEvent& event);

    CGuiFolder* m_folder = nullptr;
};
