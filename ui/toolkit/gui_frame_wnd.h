// CGuiFrameWnd: the base of the main frame. It keeps its caption bars at the
// top of its client area and gives the rest to its one other child (the
// client splitter); it switches its look with StyleDispl. The menu bar, tool
// bar and status bar set-ups succeed without building anything: the program
// hides those bars and offers their commands in the caption bar instead.
#pragma once

#include <vector>

#include <wx/frame.h>

class GuiCapOutBar;

class CGuiFrameWnd : public wxFrame {
public:
    CGuiFrameWnd() = default; // then Create
    ~CGuiFrameWnd() override;
    CGuiFrameWnd(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_FRAME_STYLE);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE);

    bool InitMenu(int resourceId);
    bool InitToolBar(int resourceId);
    bool InitStatusBar(const unsigned int* indicators, int count);
    void EnableDocking(unsigned long sides) { (void)sides; }

    virtual void StyleDispl(int style);
    int GetStyleDispl() const { return m_style; }

    // Places the caption bars and the client window again.
    void RecalcLayout();

private:
    friend class GuiCapOutBar;
    void AddTopBar(GuiCapOutBar* bar);
    void RemoveTopBar(GuiCapOutBar* bar);
    void OnSize(wxSizeEvent& event);
    void KeepBarsAfterInTabOrder(wxWindow* client);

    std::vector<GuiCapOutBar*> m_topBars;
    int m_style = 0;
};
