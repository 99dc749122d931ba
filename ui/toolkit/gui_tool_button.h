// CGuiToolButton: a small flat button of a mini tool: an optional 16-pixel
// icon and a caption, both changeable at run time. A click pops up the
// button's menu, if it has one, or sends its command id to the frame.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/window.h>

class wxMenu;

// An icon of a tool's image list together with its index there.
struct GuiIcon {
    int index = -1;
    wxBitmapBundle bundle;
};

class CGuiToolButton : public wxWindow {
public:
    CGuiToolButton() = default;
    ~CGuiToolButton() override;

    // `menu` (may be null) becomes the button's; the button deletes it.
    bool Create(wxWindow* parent, int commandId, const GuiIcon& icon, wxMenu* menu,
                const wxString& caption, const wxString& tooltip);

    void SetCaption(const wxString& caption);
    wxString GetCaption() const { return m_caption; }
    void SethIcon(const GuiIcon& icon);
    void SethIcon(const wxBitmapBundle& icon); // an icon from elsewhere: index -1
    int GetImageIndex() const { return m_icon.index; }
    bool HasIcon() const { return m_icon.bundle.IsOk(); }
    int GetCommandId() const { return m_commandId; }
    wxMenu* GetMenu() const { return m_menu; }

    void StyleDispl(int style);
    // Paint the caption gradient of the parent bar behind the button instead
    // of the background colour (for a button placed on a caption bar).
    void SetOnCaption(bool onCaption) { m_onCaption = onCaption; }

    // Only a button with a menu takes the keyboard focus (Enter or Space
    // opens the menu); status buttons are passed by.
    bool AcceptsFocus() const override { return m_menu != nullptr; }
    // The focus frame shows only when the keyboard brought the focus.
    void SetFocusFromKbd() override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void Activate();
    void UpdateAccessibleText();

    int m_commandId = 0;
    GuiIcon m_icon;
    wxMenu* m_menu = nullptr;
    wxString m_caption;
    int m_style = 0;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_onCaption = false;
    bool m_keyboardFocus = false;
};
