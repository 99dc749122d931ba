// CGuiFolder: a stack of folders, each a caption strip over a control;
// the selected folder's control fills the space under the captions.
#pragma once

#include <vector>

#include <wx/panel.h>

class CGuiFolder : public wxPanel { // a panel: Tab moves through its controls
public:
    CGuiFolder() = default;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // `control` must be a child of this folder control; `icon` -1 for none.
    void AddFolder(wxWindow* control, const wxString& caption, int icon = -1);
    void SelectFolder(int index);
    int GetCurFolder() const { return m_current; }
    int GetFolderCount() const { return static_cast<int>(m_folders.size()); }
    wxString GetFolderCaption(int index) const;
    wxWindow* GetFolderControl(int index) const;

    void StyleDispl(int style);
    void RecalLayout();

private:
    struct Folder {
        wxWindow* control;
        wxString caption;
        int icon;
    };

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    wxRect CaptionRect(int index) const;
    int CaptionHeight() const;

    std::vector<Folder> m_folders;
    int m_current = -1;
    int m_style = 0;
};
