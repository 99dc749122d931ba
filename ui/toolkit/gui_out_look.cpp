/*
 * Shows a scrollable column of items, each a child ItemWindow with an image above a centred
 * caption. An ItemWindow only passes its paint, mouse, key and focus events to the column, which
 * keeps all the state: the items, the hot, pressed and focused indexes, and the look style.
 * LayoutItems stacks the item windows at their scrolled positions and sets the virtual height; it
 * runs on resize, on a new item and on a new image list. A click, Enter or Space calls Choose,
 * which sends the item's command id to the frame. The arrow keys, Home and End move the focus
 * between items, and Tab leaves the column.
 */
#include "ui/toolkit/gui_out_look.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>

#include "ui/toolkit/accessible_text.h"
#include "ui/toolkit/gui_command.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_image_strip.h"

namespace {

constexpr long kWin32Visible = 0x10000000;
constexpr int kTop = 6;   // above the first item
constexpr int kPad = 6;   // above the icon and below the caption
constexpr int kGap = 4;   // between icon and caption
constexpr int kInset = 6; // between the column's edges and an item's frame
constexpr int kScrollStep = 8;

} // namespace

// One item: painted by the column, its mouse and keys handled by the column.
class CGuiOutLook::ItemWindow : public wxWindow {
public:
    // The index is the item's position in m_items when it was added; every lookup back into the
    // column uses it.
    ItemWindow(CGuiOutLook* column, int index) : m_column(column), m_index(index) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // wxWANTS_CHARS lets the item receive Tab, Enter and the arrow keys itself, so OnItemKey
        // can handle them.
        Create(column, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            m_column->PaintItem(dc, m_index);
        });
        for (const wxEventTypeTag<wxMouseEvent>& type :
             {wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
              wxEVT_MOUSEWHEEL})
            Bind(type, [this](wxMouseEvent& event) { m_column->OnItemMouse(m_index, event); });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { m_column->OnItemKey(m_index, event); });
        for (const wxEventTypeTag<wxFocusEvent>& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
            Bind(type, [this](wxFocusEvent& event) {
                // Only gaining the focus updates m_focus, so after the focus leaves, the column
                // still knows which item to return to. Both events repaint, to draw or remove the
                // focus frame.
                if (event.GetEventType() == wxEVT_SET_FOCUS)
                    m_column->m_focus = m_index;
                Refresh();
                event.Skip();
            });
    }

private:
    CGuiOutLook* m_column;
    int m_index;
};

bool CGuiOutLook::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id) {
    // A null parent fails at once.
    if (!parent || !wxScrolled<wxWindow>::Create(parent, id, rect.GetPosition(), rect.GetSize(),
                                                 wxBORDER_NONE | wxVSCROLL))
        return false;
    m_style = GuiDrawLayer::m_Style;
    SetBackgroundColour(ColourOf(LookOf(m_style).face));
    // A horizontal rate of 0 means no horizontal scrolling; each vertical scroll unit is
    // kScrollStep pixels.
    SetScrollRate(0, FromDIP(kScrollStep));
    Bind(wxEVT_SIZE, &CGuiOutLook::OnSize, this);
    // However the column itself got the focus (Tab, a click beside the
    // items), it goes on to the item that had it last.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        // Deferred until the focus change has finished; if an item already has the focus by then,
        // nothing happens.
        CallAfter([this] {
            if (FindFocus() == this)
                SetFocusFromKbd();
        });
    });
    // Hidden unless the visible bit of the Win32 style is set.
    if (!(style & kWin32Visible))
        Hide();
    return true;
}

// The unnamed `grow` and `transparent` are ignored; an empty strip returns false and keeps the old
// images.
bool CGuiOutLook::SetImageList(int bitmapId, int cx, int, std::uint32_t) {
    std::vector<wxBitmapBundle> images = LoadImageStrip(bitmapId, cx);
    if (images.empty())
        return false;
    SetImageList(std::move(images), cx);
    return true;
}

void CGuiOutLook::SetImageList(std::vector<wxBitmapBundle> images, int cx) {
    m_images = std::move(images);
    m_imageSize = cx;
    // The item height depends on the image size, so the best size and the layout are both redone.
    InvalidateBestSize();
    LayoutItems();
}

void CGuiOutLook::AddItem(int commandId, const wxString& caption, int image,
                          const wxString& tooltip) {
    // The count before the push is the new item's position in m_items.
    auto* window = new ItemWindow(this, GetItemCount());
    m_items.push_back(Item{commandId, caption, image, tooltip, window});
    if (!tooltip.empty())
        window->SetToolTip(tooltip);
    SetAccessibleText(window, caption, AccessibleRole::PushButton, tooltip);
    InvalidateBestSize();
    LayoutItems();
}

// Like the other getters, an index out of range gives a neutral value (0, an empty caption, -1 or
// null) instead of failing.
int CGuiOutLook::GetItemCommand(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].commandId : 0;
}

wxString CGuiOutLook::GetItemCaption(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].caption : wxString();
}

int CGuiOutLook::GetItemImage(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].image : -1;
}

wxWindow* CGuiOutLook::GetItemWindow(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].window : nullptr;
}

int CGuiOutLook::ItemHeight() const {
    // Pad, image, gap, one line of text, pad: at 100% with 32-pixel images and a 15-pixel font, 6
    // + 32 + 4 + 15 + 6 = 63.
    return FromDIP(kPad) * 2 + FromDIP(m_imageSize) + FromDIP(kGap) + GetCharHeight();
}

wxRect CGuiOutLook::GetItemRect(int item) const {
    const wxWindow* window = GetItemWindow(item);
    return window ? window->GetRect() : wxRect();
}

int CGuiOutLook::HitTest(const wxPoint& point) const {
    // The item windows' rectangles are used, so the point is in client coordinates as currently
    // scrolled.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemRect(i).Contains(point))
            return i;
    }
    return -1;
}

void CGuiOutLook::StyleDispl(int style) {
    m_style = style;
    SetBackgroundColour(ColourOf(LookOf(style).face));
    Refresh();
    for (const Item& item : m_items)
        item.window->Refresh();
}

wxSize CGuiOutLook::DoGetBestClientSize() const {
    int width = FromDIP(m_imageSize);
    for (const Item& item : m_items)
        width = std::max(width, GetTextExtent(item.caption).x);
    // The widest of the image and the captions, plus four insets, twice what LayoutItems leaves
    // around the frames. An 80-pixel caption gives 80 + 24 = 104. The height is the top margin
    // twice plus every item.
    return wxSize(width + 4 * FromDIP(kInset), FromDIP(kTop) * 2 + GetItemCount() * ItemHeight());
}

// The items one under the other across the client width; the virtual height
// holds them all, so that a short column gets its scroll bar.
void CGuiOutLook::LayoutItems() {
    const int inset = FromDIP(kInset);
    const int width = std::max(0, GetClientSize().x - 2 * inset);
    const int height = ItemHeight();
    // The virtual width equals the client width, so only vertical scrolling can arise.
    SetVirtualSize(GetClientSize().x, FromDIP(kTop) * 2 + GetItemCount() * height);
    for (int i = 0; i < GetItemCount(); ++i) {
        // Child windows are placed in physical client coordinates, so each logical position is
        // converted by the current scroll offset.
        const wxPoint at = CalcScrolledPosition(wxPoint(inset, FromDIP(kTop) + i * height));
        m_items[size_t(i)].window->SetSize(at.x, at.y, width, height);
    }
}

void CGuiOutLook::OnSize(wxSizeEvent& event) {
    LayoutItems();
    event.Skip();
}

void CGuiOutLook::PaintItem(wxDC& dc, int index) const {
    // The index comes from the ItemWindow that is painting, so it is in range.
    const Item& item = m_items[size_t(index)];
    const GuiLook& look = LookOf(m_style);
    const wxRect rect(item.window->GetClientSize());
    dc.SetBackground(wxBrush(ColourOf(look.face)));
    dc.Clear();
    dc.SetFont(GetFont());
    // A pressed item gets the pressed fill even while it is also hot.
    if (index == m_hot || index == m_pressed) {
        dc.SetPen(wxPen(ColourOf(look.hotBorder)));
        dc.SetBrush(wxBrush(ColourOf(index == m_pressed ? look.pressedFill : look.hotFill)));
        dc.DrawRoundedRectangle(rect, FromDIP(3));
    }
    const int imageSize = FromDIP(m_imageSize);
    // An image of -1, an index past the list or a bad bundle draws no image.
    if (item.image >= 0 && item.image < static_cast<int>(m_images.size()) &&
        m_images[size_t(item.image)].IsOk()) {
        const wxBitmap bitmap = m_images[size_t(item.image)].GetBitmapFor(item.window);
        dc.DrawBitmap(bitmap, (rect.width - imageSize) / 2, FromDIP(kPad), true);
    }
    dc.SetTextForeground(ColourOf(look.text));
    const wxSize text = dc.GetTextExtent(item.caption);
    // The caption always sits below the image space, even with no image, so captions line up
    // across items.
    dc.DrawText(item.caption, (rect.width - text.x) / 2, FromDIP(kPad) + imageSize + FromDIP(kGap));
    if (item.window->HasFocus())
        wxRendererNative::Get().DrawFocusRect(item.window, dc, wxRect(rect).Deflate(FromDIP(2)));
}

void CGuiOutLook::SetHot(int item) {
    if (item == m_hot)
        return;
    // Both the old and the new hot item repaint; GetItemWindow gives null for -1, so that side is
    // skipped.
    const int before = m_hot;
    m_hot = item;
    for (int i : {before, item}) {
        if (wxWindow* window = GetItemWindow(i))
            window->Refresh();
    }
}

void CGuiOutLook::OnItemMouse(int item, wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    // Whether the pointer is still over the item it went down on.
    const bool inside = wxRect(GetItemWindow(item)->GetClientSize()).Contains(event.GetPosition());
    if (type == wxEVT_MOUSEWHEEL) {
        // The wheel scrolls the column, whichever item is under the pointer.
        const int lines = -event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        Scroll(x, y + lines * 3);
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW) {
        // Leaving cancels the press, so a release after the pointer comes back does not choose the
        // item.
        m_pressed = -1;
        SetHot(-1);
    } else if (type == wxEVT_MOTION) {
        SetHot(inside ? item : -1);
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A double click counts as a press too, so the release that follows it chooses the item
        // again.
        m_pressed = item;
        FocusItem(item);
    } else if (type == wxEVT_LEFT_UP) {
        // The item is chosen only when the release is over the same item the press began on.
        const bool chosen = inside && item == m_pressed;
        m_pressed = -1;
        GetItemWindow(item)->Refresh();
        if (chosen)
            Choose(item);
    }
    event.Skip();
}

void CGuiOutLook::OnItemKey(int item, wxKeyEvent& event) {
    // This is -1 with no items, but key events only come from an existing item.
    const int last = GetItemCount() - 1;
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_LEFT:
        // Clamped at both ends, so the arrows stop at the first and the last item instead of
        // wrapping.
        FocusItem(std::max(0, item - 1));
        break;
    case WXK_DOWN:
    case WXK_RIGHT:
        FocusItem(std::min(last, item + 1));
        break;
    case WXK_HOME:
        FocusItem(0);
        break;
    case WXK_END:
        FocusItem(last);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        Choose(item);
        break;
    case WXK_TAB:
        // The column is one stop of the Tab order, not one per item: the
        // focus leaves from the column, as it would without items.
        SetFocus();
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                   : wxNavigationKeyEvent::IsForward);
        break;
    default:
        // Other keys go on to the default handling.
        event.Skip();
        break;
    }
}

void CGuiOutLook::FocusItem(int item) {
    wxWindow* window = GetItemWindow(item);
    if (!window)
        return;
    // m_focus is set here as well as in the focus handler, so it is current even before the focus
    // event arrives.
    m_focus = item;
    // wxScrolled brings a child that gets the focus into view.
    window->SetFocus();
}

void CGuiOutLook::SetFocusFromKbd() {
    // Clamped to the last item; with no items this gives -1, and FocusItem then does nothing.
    FocusItem(std::min(m_focus, GetItemCount() - 1));
}

void CGuiOutLook::Choose(int item) {
    // An index out of range sends nothing.
    if (item >= 0 && item < GetItemCount())
        SendCommandToFrame(this, m_items[size_t(item)].commandId);
}
