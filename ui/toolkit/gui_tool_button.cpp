/*
 * Draws a flat button with an optional icon and a caption. A click, Enter or Space either pops up
 * the button's own menu or sends its command id to the frame. Mouse events set the hot and pressed
 * flags, which OnPaint turns into a highlight. The best size uses the same padding and icon size
 * as OnPaint. The focus frame shows only after SetFocusFromKbd sets m_keyboardFocus, and losing
 * the focus clears it. The accessible name and role follow the caption, the tool-tip and whether
 * there is a menu.
 */
#include "ui/toolkit/gui_tool_button.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/renderer.h>

#include "ui/toolkit/accessible_text.h"
#include "ui/toolkit/gui_command.h"
#include "ui/toolkit/gui_draw_layer.h"

namespace {

constexpr int kPadX = 4; // around the icon and text
constexpr int kPadY = 3;
constexpr int kGap = 4; // between icon and text
constexpr int kIcon = 16;

} // namespace

CGuiToolButton::~CGuiToolButton() {
    // The button owns the menu passed to Create; deleting null does nothing.
    delete m_menu;
}

bool CGuiToolButton::Create(wxWindow* parent, int commandId, const GuiIcon& icon, wxMenu* menu,
                            const wxString& caption, const wxString& tooltip) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_commandId = commandId;
    m_icon = icon;
    m_menu = menu; // before the window is made: it decides on the focus
    m_caption = caption;
    // A full repaint on resize, because the icon and text are centred vertically and move with the
    // height.
    if (!wxWindow::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    m_style = GuiDrawLayer::m_Style;
    if (!tooltip.empty())
        SetToolTip(tooltip);
    // Called after SetToolTip, because it reads the tool-tip text.
    UpdateAccessibleText();
    Bind(wxEVT_PAINT, &CGuiToolButton::OnPaint, this);
    Bind(wxEVT_KEY_DOWN, &CGuiToolButton::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        m_keyboardFocus = false;
        Refresh();
        event.Skip();
    });
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        Bind(type, &CGuiToolButton::OnMouse, this);
    // Sized at once, so the button has its best size before any parent layout runs.
    SetSize(GetBestSize());
    return true;
}

void CGuiToolButton::SetCaption(const wxString& caption) {
    m_caption = caption;
    UpdateAccessibleText();
    InvalidateBestSize();
    Refresh();
}

// A screen reader reads the caption (the port, the battery, the version); a
// button with only an icon is read by its tool-tip.
void CGuiToolButton::UpdateAccessibleText() {
    const wxString tip = GetToolTipText();
    // With a caption, the tool-tip becomes the description; without one, the tool-tip is the name
    // and there is no description. A button with a menu is announced as a push button, any other
    // as a label.
    SetAccessibleText(this, m_caption.empty() ? tip : m_caption,
                      m_menu ? AccessibleRole::PushButton : AccessibleRole::Label,
                      m_caption.empty() ? wxString() : tip);
}

void CGuiToolButton::SethIcon(const GuiIcon& icon) {
    m_icon = icon;
    InvalidateBestSize();
    Refresh();
}

void CGuiToolButton::SethIcon(const wxBitmapBundle& icon) {
    SethIcon(GuiIcon{-1, icon});
}

void CGuiToolButton::StyleDispl(int style) {
    m_style = style;
    Refresh();
}

wxSize CGuiToolButton::DoGetBestClientSize() const {
    // An icon and 50-pixel text give 8 + 16 + 4 + 50 = 78 at 100%. The height always keeps room
    // for the 16-pixel icon, even with no icon, plus 6 of padding: 22.
    int width = FromDIP(kPadX) * 2;
    int height = FromDIP(kIcon);
    if (m_icon.bundle.IsOk())
        width += FromDIP(kIcon);
    if (!m_caption.empty()) {
        const wxSize text = GetTextExtent(m_caption);
        width += text.x + (m_icon.bundle.IsOk() ? FromDIP(kGap) : 0);
        height = std::max(height, text.y);
    }
    return wxSize(width, height + FromDIP(kPadY) * 2);
}

void CGuiToolButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const GuiLook& look = LookOf(m_style);
    const wxRect client = GetClientRect();
    if (m_onCaption && GetParent()) {
        // The button's y in its parent and the parent's height let this slice carry on the bar's
        // gradient behind the button.
        PaintCaptionGradient(dc, client, m_style, GetPosition().y, GetParent()->GetClientSize().y);
    } else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    if (m_hot || m_pressed) {
        dc.SetPen(wxPen(ColourOf(look.hotBorder)));
        // Pressed takes the pressed fill even while hot.
        dc.SetBrush(wxBrush(ColourOf(m_pressed ? look.pressedFill : look.hotFill)));
        dc.DrawRectangle(client);
    }
    int x = FromDIP(kPadX);
    if (m_icon.bundle.IsOk()) {
        const wxBitmap bitmap = m_icon.bundle.GetBitmapFor(this);
        const int size = FromDIP(kIcon);
        dc.DrawBitmap(bitmap, x, (client.height - size) / 2, true);
        x += size + FromDIP(kGap);
    }
    if (!m_caption.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(ColourOf(look.text));
        const wxSize text = dc.GetTextExtent(m_caption);
        dc.DrawText(m_caption, x, (client.height - text.y) / 2);
    }
    // The flag records that the keyboard brought the focus; HasFocus also makes sure the focus is
    // still here.
    if (m_keyboardFocus && HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(client).Deflate(FromDIP(2)));
}

void CGuiToolButton::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        m_hot = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_hot = false;
        // Leaving clears pressed, so coming back and releasing does not activate the button.
        m_pressed = false;
    } else if (type == wxEVT_LEFT_DOWN) {
        m_pressed = true;
    } else if (type == wxEVT_LEFT_UP) {
        // The button activates only when the press began on it and the release falls inside it.
        const bool chosen = m_pressed && GetClientRect().Contains(event.GetPosition());
        m_pressed = false;
        Refresh();
        if (chosen)
            Activate();
        return;
    }
    Refresh();
    event.Skip();
}

void CGuiToolButton::SetFocusFromKbd() {
    // Set before the focus moves, so the repaint from the focus event already draws the frame.
    m_keyboardFocus = true;
    wxWindow::SetFocusFromKbd();
}

void CGuiToolButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)
        Activate();
    else
        event.Skip();
}

void CGuiToolButton::Activate() {
    if (m_menu) {
        // Pops the menu up just below the button and waits for the choice; wxID_NONE means the
        // menu was dismissed.
        const int chosen = GetPopupMenuSelectionFromUser(*m_menu, 0, GetClientSize().y);
        // Cleared after the menu closes, so the button does not stay highlighted.
        m_hot = false;
        Refresh();
        if (chosen != wxID_NONE)
            SendCommandToFrame(this, CommandOfMenuItem(chosen));
    } else if (m_commandId != 0) {
        SendCommandToFrame(this, m_commandId);
    }
}
