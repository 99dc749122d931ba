// CGuiOutLook: a column of large (32-pixel) icon items with their captions
// under them. Choosing an item - a click, or Enter or Space while it has the
// keyboard focus (Tab reaches the column, the arrow keys move between
// items) - sends its command id to the frame.
//
// Each item is a window of its own, so that screen readers find it by its
// caption and follow the keyboard focus from item to item; the column
// scrolls vertically when it is shorter than its items.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/scrolwin.h>

class CGuiOutLook : public wxScrolled<wxWindow> {
public:
    CGuiOutLook() = default;

    // `style` is a Win32 window style: 0x10000000 (visible) shows it.
    virtual bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id);

    // The images of strip `bitmapId` at `cx` logical pixels (130: the
    // navigation images). `grow` and `transparent` are kept for the callers'
    // sake: SVG art needs neither.
    bool SetImageList(int bitmapId, int cx, int grow, std::uint32_t transparent);
    void SetImageList(std::vector<wxBitmapBundle> images, int cx);

    // `tooltip` also becomes the item's accessible description.
    void AddItem(int commandId, const wxString& caption, int image, const wxString& tooltip);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetItemCommand(int item) const;
    wxString GetItemCaption(int item) const;
    int GetItemImage(int item) const;
    wxRect GetItemRect(int item) const; // client coordinates, as scrolled now
    wxWindow* GetItemWindow(int item) const;
    // The item that has, or last had, the keyboard focus.
    int GetFocusItem() const { return m_focus; }
    int HitTest(const wxPoint& point) const; // item under a client point, or -1

    void StyleDispl(int style);

    // Tab brings the focus to the item that had it last.
    void SetFocusFromKbd() override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    class ItemWindow;
    struct Item {
        int commandId;
        wxString caption;
        int image;
        wxString tooltip;
        ItemWindow* window;
    };

    void PaintItem(wxDC& dc, int item) const;
    void OnItemMouse(int item, wxMouseEvent& event);
    void OnItemKey(int item, wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void LayoutItems();
    void FocusItem(int item);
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
