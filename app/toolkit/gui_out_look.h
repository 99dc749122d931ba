// CGuiOutLook: a column of large (32-pixel) icon items with their captions
// under them. Choosing an item - a click, or Enter or Space while it has the
// keyboard focus (Tab reaches the column, the arrow keys move between
// items) - sends its command id to the frame.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/window.h>

class CGuiOutLook : public wxWindow {
public:
    CGuiOutLook() = default;

    // `style` is a Win32 window style: 0x10000000 (visible) shows it.
    virtual bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id);

    // The images of strip `bitmapId` at `cx` logical pixels (130: the
    // navigation images). `grow` and `transparent` are kept for the callers'
    // sake: SVG art needs neither.
    bool SetImageList(int bitmapId, int cx, int grow, std::uint32_t transparent);
    void SetImageList(std::vector<wxBitmapBundle> images, int cx);

    void AddItem(int commandId, const wxString& caption, int image, const wxString& tooltip);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetItemCommand(int item) const;
    wxString GetItemCaption(int item) const;
    int GetItemImage(int item) const;
    wxRect GetItemRect(int item) const; // client coordinates
    int GetFocusItem() const { return m_focus; }
    int HitTest(const wxPoint& point) const; // item under a client point, or -1

    void StyleDispl(int style);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    struct Item {
        int commandId;
        wxString caption;
        int image;
        wxString tooltip;
    };

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Choose(int item);
    void SetHot(int item);
    int ItemHeight() const;

    std::vector<Item> m_items;
    std::vector<wxBitmapBundle> m_images;
    int m_imageSize = 32;
    int m_hot = -1;
    int m_pressed = -1;
    int m_focus = 0;
    int m_style = 0;
};
