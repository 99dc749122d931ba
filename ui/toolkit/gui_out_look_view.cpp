/*
 * A panel holding one CGuiFolder that is kept at the panel's client size. Create makes the panel
 * and then calls the virtual OnCreate, which a derived view extends. Style changes go on to the
 * folder.
 */
#include "ui/toolkit/gui_out_look_view.h"

#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_folder.h"

bool CGuiOutLookView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size) {
    if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE))
        return false;
    Bind(wxEVT_SIZE, &CGuiOutLookView::OnSize, this);
    // If OnCreate returns -1, including from a derived override, Create fails.
    return OnCreate() != -1;
}

int CGuiOutLookView::OnCreate() {
    SetBackgroundColour(ColourOf(GuiDrawLayer::GetRGBColorFace(GuiDrawLayer::m_Style)));
    m_folder = new CGuiFolder();
    if (!m_folder->Create(this)) {
        delete m_folder;
        m_folder = nullptr;
        return -1;
    }
    m_folder->SetSize(GetClientSize());
    return 0;
}

void CGuiOutLookView::StyleDispl(int style) {
    SetBackgroundColour(ColourOf(GuiDrawLayer::GetRGBColorFace(style)));
    if (m_folder)
        m_folder->StyleDispl(style);
    Refresh();
}

void CGuiOutLookView::OnSize(wxSizeEvent& event) {
    if (m_folder)
        m_folder->SetSize(GetClientSize());
    event.Skip();
}
