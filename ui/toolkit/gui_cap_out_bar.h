// GuiCapOutBar: the caption bar across the top of the frame (32 pixels
// high): a gradient of the current look, the mini splitter with the status
// tools, and at its right end a small menu button that offers the two looks
// and the About box, since the frame's menu bar is hidden. The menu's
// commands go to the frame as wxEVT_MENU events.
//
// Windows of the toolkit are made with `new`; their parent deletes them.
//
// Inside a CGuiFrameWnd the frame keeps the bar at its top and the rest of
// its client area below; elsewhere the caller places it.
#pragma once

#include <wx/containr.h>
#include <wx/window.h>

class CGuiMiniSplitter;
class CGuiToolButton;

// A navigation container, so that Tab reaches its menu button.
class GuiCapOutBar : public wxNavigationEnabled<wxWindow> {
public:
    // The menu button's commands.
    static constexpr int kCmdViewOffice2003 = 32777; // "&Office 2003"
    static constexpr int kCmdViewOfficeXP = 32778;   // "Office &XP"
    static constexpr int kCmdAppAbout = 57664;       // "&About Quillon..."

    GuiCapOutBar() = default;
    ~GuiCapOutBar() override;

    // `style` is a Win32 window style: 0x10000000 (visible) shows the bar.
    bool Create(long style, wxWindow* parent, wxWindowID id, int height = 32);
    // Creates `splitter` as a child of the bar if it is not yet a window.
    bool SetSplitter(CGuiMiniSplitter* splitter);
    CGuiMiniSplitter* GetSplitter() const { return m_splitter; }
    CGuiToolButton* GetMenuButton() const { return m_menuButton; }
    int GetBarHeight() const { return m_height; }

    void StyleDispl(int style);
    int GetStyleDispl() const { return m_style; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void LayoutChildren();

    CGuiMiniSplitter* m_splitter = nullptr;
    CGuiToolButton* m_menuButton = nullptr;
    int m_height = 32;
    int m_style = 0;
};
