/*
 * Lays out a row of small buttons after an optional caption in a borderless window, and paints the
 * caption itself. AddButton makes each button as a child and keeps it in m_buttons in the order
 * added. RecalLayout places them left to right and runs again on each resize, caption change and
 * new button. The best size adds up the same padding, caption width and button widths, so AutoSize
 * can take its width from it and then ask a parent CGuiMiniSplitter to lay its tools out again.
 * Colour and style changes go down to every button.
 */
#include "ui/toolkit/gui_mini_tool.h"

#include <wx/dcbuffer.h>

#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_image_strip.h"
#include "ui/toolkit/gui_mini_splitter.h"

namespace {

constexpr int kPad = 6; // left and right edges of the tool
constexpr int kGap = 2; // between caption and buttons, and between buttons

} // namespace

bool CGuiMiniTool::Create(wxWindow* parent, wxWindowID id) {
    // Set before the window is made, as wx needs for this background style; OnPaint then clears
    // the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE))
        return false;
    // A tool made after a style change starts with the current global style; StyleDispl changes it
    // later.
    m_style = GuiDrawLayer::m_Style;
    SetBackgroundColour(ColourOf(m_background));
    Bind(wxEVT_PAINT, &CGuiMiniTool::OnPaint, this);
    Bind(wxEVT_SIZE, &CGuiMiniTool::OnSize, this);
    return true;
}

// The unnamed `grow` and `transparent` are ignored; an empty strip returns false and leaves the
// current images as they were.
bool CGuiMiniTool::SetImageList(int bitmapId, int cx, int, std::uint32_t) {
    std::vector<wxBitmapBundle> images = LoadImageStrip(bitmapId, cx);
    if (images.empty())
        return false;
    SetImageList(std::move(images));
    return true;
}

void CGuiMiniTool::SetImageList(std::vector<wxBitmapBundle> images) {
    m_images = std::move(images);
}

void CGuiMiniTool::SetColorCaption(std::uint32_t colorRef) {
    m_captionColour = colorRef;
    Refresh();
}

void CGuiMiniTool::SetCaption(const wxString& caption, int) {
    m_caption = caption;
    InvalidateBestSize();
    RecalLayout();
}

CGuiToolButton* CGuiMiniTool::AddButton(int image, int commandId, wxMenu* menu,
                                        const wxString& caption, const wxString& tooltip) {
    auto* button = new CGuiToolButton();
    // A bad image index gives an empty GuiIcon, so the button shows no icon. If Create fails, the
    // button has no parent to delete it, so it is deleted here and null is returned.
    if (!button->Create(this, commandId, GetImagIcon(image), menu, caption, tooltip)) {
        delete button;
        return nullptr;
    }
    button->SetBackgroundColour(ColourOf(m_background));
    button->StyleDispl(m_style);
    m_buttons.push_back(button);
    InvalidateBestSize();
    RecalLayout();
    return button;
}

CGuiToolButton* CGuiMiniTool::GetButton(int commandId) const {
    for (CGuiToolButton* button : m_buttons) {
        if (button->GetCommandId() == commandId)
            return button;
    }
    return nullptr;
}

GuiIcon CGuiMiniTool::GetImagIcon(int index) const {
    if (index < 0 || index >= static_cast<int>(m_images.size()))
        return GuiIcon{};
    return GuiIcon{index, m_images[static_cast<size_t>(index)]};
}

// The caption's width plus the gap before the first button; with no caption this is 0 and the
// buttons start right after the left pad.
int CGuiMiniTool::CaptionWidth() const {
    return m_caption.empty() ? 0 : GetTextExtent(m_caption).x + FromDIP(kGap);
}

wxSize CGuiMiniTool::DoGetBestClientSize() const {
    // At 100% with a 40-pixel caption and two 22-pixel buttons: 12 + (40 + 2) + (22 + 2) * 2 =
    // 102. Each button adds a trailing gap, including the last. The height is the tallest of
    // caption and buttons, 0 when there are neither.
    int width = FromDIP(kPad) * 2 + CaptionWidth();
    int height = m_caption.empty() ? 0 : GetTextExtent(m_caption).y;
    for (const CGuiToolButton* button : m_buttons) {
        const wxSize best = button->GetBestSize();
        width += best.x + FromDIP(kGap);
        height = std::max(height, best.y);
    }
    return wxSize(width, height);
}

void CGuiMiniTool::AutoSize() {
    // Button best sizes are cached, so they are dropped first; otherwise a changed button caption
    // or icon would not count in the new width.
    InvalidateBestSize();
    for (CGuiToolButton* button : m_buttons)
        button->InvalidateBestSize();
    // A tool that already has a height keeps it, so only its width follows the content; a tool not
    // yet sized takes its best height.
    const int height = GetSize().y > 0 ? GetSize().y : GetBestSize().y;
    SetSize(GetBestSize().x, height);
    RecalLayout();
    // Only a parent that is a mini splitter is told; a tool placed anywhere else just resizes
    // itself.
    if (auto* splitter = dynamic_cast<CGuiMiniSplitter*>(GetParent()))
        splitter->RecalLayout();
}

void CGuiMiniTool::SetColor(std::uint32_t colorRef) {
    m_background = colorRef;
    SetBackgroundColour(ColourOf(colorRef));
    for (CGuiToolButton* button : m_buttons)
        button->SetBackgroundColour(ColourOf(colorRef));
    Refresh();
}

void CGuiMiniTool::RecalLayout() {
    const int height = GetClientSize().y;
    // Each button is centred vertically: a 22-pixel button in a 30-pixel tool gets y = 4.
    int x = FromDIP(kPad) + CaptionWidth();
    for (CGuiToolButton* button : m_buttons) {
        const wxSize best = button->GetBestSize();
        button->SetSize(x, (height - best.y) / 2, best.x, best.y);
        x += best.x + FromDIP(kGap);
    }
    Refresh();
}

void CGuiMiniTool::StyleDispl(int style) {
    m_style = style;
    for (CGuiToolButton* button : m_buttons)
        button->StyleDispl(style);
    Refresh();
}

void CGuiMiniTool::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    // The clear runs even with no caption, because the paint background style leaves the
    // background to this handler.
    dc.Clear();
    if (m_caption.empty())
        return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(ColourOf(m_captionColour));
    const wxSize text = dc.GetTextExtent(m_caption);
    // Drawn at the left pad, which is where CaptionWidth keeps room before the buttons.
    dc.DrawText(m_caption, FromDIP(kPad), (GetClientSize().y - text.y) / 2);
}

void CGuiMiniTool::OnSize(wxSizeEvent& event) {
    RecalLayout();
    event.Skip();
}
