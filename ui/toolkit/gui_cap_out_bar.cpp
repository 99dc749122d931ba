/*
 * Builds and lays out the caption bar. Create makes the window and the menu button that carries
 * the look and About items, and registers the bar with a CGuiFrameWnd parent; the destructor
 * unregisters it. SetSplitter adds the mini splitter afterwards. LayoutChildren puts the menu
 * button against the right edge and gives the splitter the rest, and runs again on every resize.
 * OnPaint draws the look's gradient with a shadow line along the bottom, and StyleDispl switches
 * the look on the bar, the button, the menu's radio check and the splitter.
 */
#include "ui/toolkit/gui_cap_out_bar.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>

#include "ui/toolkit/gui_command.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_frame_wnd.h"
#include "ui/toolkit/gui_mini_splitter.h"
#include "ui/toolkit/gui_tool_button.h"
#include "res/icons.h"

namespace {

// The Win32 visible style bit, tested in the style argument of Create.
constexpr long kWin32Visible = 0x10000000;
constexpr int kMargin = 4; // around the mini splitter and the menu button

// Item ids are command ids mapped below 0x8000, so 32777 becomes item 9; the two looks are radio
// items, and the menu goes to the button in Create.
wxMenu* MakeBarMenu() {
    auto* menu = new wxMenu();
    menu->AppendRadioItem(MenuItemOfCommand(GuiCapOutBar::kCmdViewOffice2003), "&Office 2003");
    menu->AppendRadioItem(MenuItemOfCommand(GuiCapOutBar::kCmdViewOfficeXP), "Office &XP");
    menu->AppendSeparator();
    menu->Append(MenuItemOfCommand(GuiCapOutBar::kCmdAppAbout), "&About Quillon...");
    return menu;
}

} // namespace

GuiCapOutBar::~GuiCapOutBar() {
    if (auto* frame = dynamic_cast<CGuiFrameWnd*>(GetParent()))
        frame->RemoveTopBar(this);
}

bool GuiCapOutBar::Create(long style, wxWindow* parent, wxWindowID id, int height) {
    // OnPaint fills the whole client area through a buffered DC, so wx does not erase the
    // background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!parent || height <= 0)
        return false;
    // Win32 control ids such as 32801 lie beyond wx's window id range.
    const wxWindowID windowId = id >= 0 && id < 32767 ? id : wxID_ANY;
    if (!wxNavigationEnabled<wxWindow>::Create(parent, windowId, wxDefaultPosition,
                                               wxSize(parent->GetClientSize().x, FromDIP(height)),
                                               wxBORDER_NONE))
        return false;
    // The height is kept unscaled; the frame's RecalcLayout scales it with FromDIP.
    m_height = height;
    m_style = GuiDrawLayer::m_Style;
    SetBackgroundColour(ColourOf(LookOf(m_style).captionBottom));
    m_menuButton = new CGuiToolButton();
    GuiIcon gear{-1, LoadSvgIcon("menu", wxSize(16, 16))};
    if (!m_menuButton->Create(this, 0, gear, MakeBarMenu(), wxString(),
                              wxString::FromUTF8("界面风格与关于 Quillon")))
        return false;
    m_menuButton->SetOnCaption(true);
    Bind(wxEVT_PAINT, &GuiCapOutBar::OnPaint, this);
    Bind(wxEVT_SIZE, &GuiCapOutBar::OnSize, this);
    // The bar is hidden before it is registered, so the frame's layout gives it no height.
    if (!(style & kWin32Visible))
        Hide();
    if (auto* frame = dynamic_cast<CGuiFrameWnd*>(parent))
        frame->AddTopBar(this);
    LayoutChildren();
    return true;
}

bool GuiCapOutBar::SetSplitter(CGuiMiniSplitter* splitter) {
    // The bar must already exist; a splitter not yet created becomes a child of the bar, and one
    // with another parent is refused.
    if (!splitter || !GetHandle())
        return false;
    if (!splitter->GetHandle() && !splitter->Create(this))
        return false;
    if (splitter->GetParent() != this)
        return false;
    m_splitter = splitter;
    LayoutChildren();
    return true;
}

void GuiCapOutBar::StyleDispl(int style) {
    m_style = style;
    SetBackgroundColour(ColourOf(LookOf(style).captionBottom));
    if (m_menuButton) {
        m_menuButton->StyleDispl(style);
        wxMenu* menu = m_menuButton->GetMenu();
        // Checking one radio item unchecks the other; any style except kStyleOfficeXP checks the
        // Office 2003 item.
        menu->Check(
            MenuItemOfCommand(style == kStyleOfficeXP ? kCmdViewOfficeXP : kCmdViewOffice2003),
            true);
    }
    if (m_splitter)
        m_splitter->Refresh();
    Refresh();
}

void GuiCapOutBar::LayoutChildren() {
    const wxSize client = GetClientSize();
    const int margin = FromDIP(kMargin);
    // Example: a client 300 wide, margin 4 and a button 24 wide put the button at x 272 and the
    // splitter at x 4, 264 wide, leaving a 4-pixel gap before the button.
    int right = client.x - margin;
    if (m_menuButton) {
        const wxSize best = m_menuButton->GetBestSize();
        right -= best.x;
        // The button is centred vertically at its best size.
        m_menuButton->SetSize(right, (client.y - best.y) / 2, best.x, best.y);
        right -= margin;
    }
    if (m_splitter)
        m_splitter->SetSize(margin, margin, std::max(0, right - margin), client.y - 2 * margin);
}

void GuiCapOutBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    // Band top 0 and height client.y run the gradient from the top colour to the bottom colour
    // over the bar's own height.
    PaintCaptionGradient(dc, wxRect(client), m_style, 0, client.y);
    dc.SetPen(wxPen(ColourOf(LookOf(m_style).shadow)));
    dc.DrawLine(0, client.y - 1, client.x, client.y - 1);
}

void GuiCapOutBar::OnSize(wxSizeEvent& event) {
    LayoutChildren();
    Refresh();
    // Skip lets the default handling of the size event go on.
    event.Skip();
}
