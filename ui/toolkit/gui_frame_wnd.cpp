#include "ui/toolkit/gui_frame_wnd.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "ui/toolkit/gui_cap_out_bar.h"
#include "ui/toolkit/gui_draw_layer.h"

CGuiFrameWnd::CGuiFrameWnd(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    Bind(wxEVT_SIZE, &CGuiFrameWnd::OnSize, this);
}

bool CGuiFrameWnd::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, title, pos, size, style))
        return false;
    Bind(wxEVT_SIZE, &CGuiFrameWnd::OnSize, this);
    return true;
}

CGuiFrameWnd::~CGuiFrameWnd() {
    // The children go after this part of the frame: no layout for them.
    Unbind(wxEVT_SIZE, &CGuiFrameWnd::OnSize, this);
    m_topBars.clear();
}

// The program hides its menu bar, tool bar and status bar right after making
// them and offers the look and About commands in the caption bar instead, so
// these set-ups build nothing.
bool CGuiFrameWnd::InitMenu(int) {
    return true;
}

bool CGuiFrameWnd::InitToolBar(int) {
    return true;
}

bool CGuiFrameWnd::InitStatusBar(const unsigned int*, int count) {
    return count >= 0;
}

void CGuiFrameWnd::StyleDispl(int style) {
    m_style = style;
    SetBackgroundColour(ColourOf(GuiDrawLayer::GetRGBColorFace(style)));
    Refresh();
}

void CGuiFrameWnd::AddTopBar(GuiCapOutBar* bar) {
    m_topBars.push_back(bar);
    RecalcLayout();
}

void CGuiFrameWnd::RemoveTopBar(GuiCapOutBar* bar) {
    m_topBars.erase(std::remove(m_topBars.begin(), m_topBars.end(), bar), m_topBars.end());
}

void CGuiFrameWnd::RecalcLayout() {
    const wxSize client = GetClientSize();
    int top = 0;
    for (GuiCapOutBar* bar : m_topBars) {
        if (!bar->IsShown())
            continue;
        const int height = bar->FromDIP(bar->GetBarHeight());
        bar->SetSize(0, top, client.x, height);
        top += height;
    }
    // The one other child window (the client splitter) takes the rest.
    for (wxWindow* child : GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (std::find(m_topBars.begin(), m_topBars.end(), child) != m_topBars.end())
            continue;
        if (wxDynamicCast(child, wxStatusBar) || wxDynamicCast(child, wxToolBar))
            continue;
        child->SetSize(0, top, client.x, std::max(0, client.y - top));
        KeepBarsAfterInTabOrder(child);
    }
}

// The working area comes first for the keyboard (the frame's first focus),
// the caption bars' buttons after it.
void CGuiFrameWnd::KeepBarsAfterInTabOrder(wxWindow* client) {
    const wxWindowList& children = GetChildren();
    for (GuiCapOutBar* bar : m_topBars) {
        if (children.IndexOf(bar) < children.IndexOf(client))
            bar->MoveAfterInTabOrder(client);
    }
}

void CGuiFrameWnd::OnSize(wxSizeEvent& event) {
    if (GetSizer()) {
        event.Skip(); // a frame with a sizer lays itself out
        return;
    }
    RecalcLayout();
}
