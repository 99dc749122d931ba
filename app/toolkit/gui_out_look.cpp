/*
 * Draws the navigation column itself: items are stacked at a fixed height derived from the image
 * size and font, hit-tested by those rectangles, and painted in the look copied at creation or set
 * by StyleDispl. Mouse and keyboard keep hot, pressed and focus indices, and choosing an item
 * posts its command to the frame.
 */
#include "app/toolkit/gui_out_look.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>

#include "app/toolkit/gui_command.h"
#include "app/toolkit/gui_draw_layer.h"
#include "app/toolkit/gui_image_strip.h"

namespace {

constexpr long kWin32Visible = 0x10000000;
constexpr int kTop = 6;   // above the first item
constexpr int kPad = 6;   // above the icon and below the caption
constexpr int kGap = 4;   // between icon and caption
constexpr int kInset = 6; // between the column's edges and an item's frame

} // namespace

bool CGuiOutLook::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id) {
    // Set before the window exists, because the buffered paint DC in OnPaint needs the paint
    // background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!parent || !wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(),
                                     wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    m_style = GuiDrawLayer::m_Style;
    Bind(wxEVT_PAINT, &CGuiOutLook::OnPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
        Bind(type, &CGuiOutLook::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &CGuiOutLook::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CGuiOutLook::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CGuiOutLook::OnFocus, this);
    // Without the visible bit in the Win32-style flags, the column starts hidden.
    if (!(style & kWin32Visible))
        Hide();
    return true;
}

// Only the width is used; the height and mask arguments are ignored. An empty strip returns false
// and keeps the previous images.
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
    InvalidateBestSize();
    Refresh();
}

void CGuiOutLook::AddItem(int commandId, const wxString& caption, int image,
                          const wxString& tooltip) {
    m_items.push_back(Item{commandId, caption, image, tooltip});
    InvalidateBestSize();
    Refresh();
}

// Out-of-range indices give command 0, an empty caption and image -1 in these getters.
int CGuiOutLook::GetItemCommand(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].commandId : 0;
}

wxString CGuiOutLook::GetItemCaption(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].caption : wxString();
}

int CGuiOutLook::GetItemImage(int item) const {
    return item >= 0 && item < GetItemCount() ? m_items[size_t(item)].image : -1;
}

// Pad above the icon and below the caption, the icon, the gap and one text line: 32-pixel images
// and a 16-pixel character height at 96 DPI give 6*2+32+4+16 = 64.
int CGuiOutLook::ItemHeight() const {
    return FromDIP(kPad) * 2 + FromDIP(m_imageSize) + FromDIP(kGap) + GetCharHeight();
}

wxRect CGuiOutLook::GetItemRect(int item) const {
    const int inset = FromDIP(kInset);
    const int width = std::max(0, GetClientSize().x - 2 * inset);
    // Items follow each other without spacing, so with a 64-pixel height item 2 starts at 6+2*64 =
    // 134; the width shrinks to zero, never below.
    return wxRect(inset, FromDIP(kTop) + item * ItemHeight(), width, ItemHeight());
}

int CGuiOutLook::HitTest(const wxPoint& point) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemRect(i).Contains(point))
            return i;
    }
    // -1 for a point in the top margin, below the last item or beside the inset frames.
    return -1;
}

void CGuiOutLook::StyleDispl(int style) {
    m_style = style;
    Refresh();
}

wxSize CGuiOutLook::DoGetBestClientSize() const {
    int width = FromDIP(m_imageSize);
    for (const Item& item : m_items)
        width = std::max(width, GetTextExtent(item.caption).x);
    // Width is the widest of the image and the captions plus four insets; height adds the top
    // margin twice.
    return wxSize(width + 4 * FromDIP(kInset), FromDIP(kTop) * 2 + GetItemCount() * ItemHeight());
}

void CGuiOutLook::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const GuiLook& look = LookOf(m_style);
    dc.SetBackground(wxBrush(ColourOf(look.face)));
    dc.Clear();
    dc.SetFont(GetFont());
    const int imageSize = FromDIP(m_imageSize);
    for (int i = 0; i < GetItemCount(); ++i) {
        const Item& item = m_items[size_t(i)];
        const wxRect rect = GetItemRect(i);
        if (i == m_hot || i == m_pressed) {
            dc.SetPen(wxPen(ColourOf(look.hotBorder)));
            dc.SetBrush(wxBrush(ColourOf(i == m_pressed ? look.pressedFill : look.hotFill)));
            dc.DrawRoundedRectangle(rect, FromDIP(3));
        }
        // An image index outside the strip, or a bundle that did not load, leaves the caption
        // alone in the item.
        if (item.image >= 0 && item.image < static_cast<int>(m_images.size()) &&
            m_images[size_t(item.image)].IsOk()) {
            const wxBitmap bitmap = m_images[size_t(item.image)].GetBitmapFor(this);
            dc.DrawBitmap(bitmap, rect.x + (rect.width - imageSize) / 2, rect.y + FromDIP(kPad),
                          true);
        }
        dc.SetTextForeground(ColourOf(look.text));
        const wxSize text = dc.GetTextExtent(item.caption);
        dc.DrawText(item.caption, rect.x + (rect.width - text.x) / 2,
                    rect.y + FromDIP(kPad) + imageSize + FromDIP(kGap));
        // The focus rectangle shows only while the column itself has keyboard focus.
        if (i == m_focus && HasFocus())
            wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(rect).Deflate(FromDIP(2)));
    }
}

void CGuiOutLook::SetHot(int item) {
    if (item == m_hot)
        return;
    m_hot = item;
    // The tooltip follows the hot item and is removed over a gap.
    if (item >= 0 && !m_items[size_t(item)].tooltip.empty())
        SetToolTip(m_items[size_t(item)].tooltip);
    else
        UnsetToolTip();
    Refresh();
}

void CGuiOutLook::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const int item = HitTest(event.GetPosition());
    if (type == wxEVT_LEAVE_WINDOW) {
        // Leaving clears the press, so coming back and releasing over the item chooses nothing.
        m_pressed = -1;
        SetHot(-1);
    } else if (type == wxEVT_MOTION) {
        SetHot(item);
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        m_pressed = item;
        if (item >= 0)
            m_focus = item;
        SetFocus();
        Refresh();
    } else if (type == wxEVT_LEFT_UP) {
        const bool chosen = item >= 0 && item == m_pressed;
        m_pressed = -1;
        Refresh();
        if (chosen)
            Choose(item);
    }
    event.Skip();
}

void CGuiOutLook::OnKeyDown(wxKeyEvent& event) {
    const int last = GetItemCount() - 1;
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_LEFT:
        // Arrows clamp at the ends; with no items the focus can become -1, which Choose ignores.
        m_focus = std::max(0, m_focus - 1);
        break;
    case WXK_DOWN:
    case WXK_RIGHT:
        m_focus = std::min(last, m_focus + 1);
        break;
    case WXK_HOME:
        m_focus = 0;
        break;
    case WXK_END:
        m_focus = std::max(0, last);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        Choose(m_focus);
        return;
    case WXK_TAB:
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                   : wxNavigationKeyEvent::IsForward);
        return;
    default:
        event.Skip();
        return;
    }
    Refresh();
}

void CGuiOutLook::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

void CGuiOutLook::Choose(int item) {
    // The command is posted, so the frame handles it only after this mouse or key event is done.
    if (item >= 0 && item < GetItemCount())
        SendCommandToFrame(this, m_items[size_t(item)].commandId);
}
