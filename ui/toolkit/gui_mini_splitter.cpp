/*
 * Lays out small tools in a rounded strip. Tools added on the left stack from the left edge and
 * tools added on the right stack from the right edge, with separator lines between neighbours and
 * between the two groups. Adopt creates a tool as a child if it has no window yet and refuses one
 * with another parent. RecalLayout stores the separator x positions that OnPaint draws, and it
 * runs on every add and resize. Colours come from the current look at Create and SetColor can
 * replace them.
 */
#include "ui/toolkit/gui_mini_splitter.h"

#include <wx/dcbuffer.h>

#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_mini_tool.h"

namespace {

constexpr int kEdge = 2;      // inside the border
constexpr int kSeparator = 9; // room for one separator line

} // namespace

bool CGuiMiniSplitter::Create(wxWindow* parent, wxWindowID id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE))
        return false;
    m_style = GuiDrawLayer::m_Style;
    // StyleDispl later changes only m_style; these colours stay until SetColor.
    m_shadow = GuiDrawLayer::GetRGBColorShadow(m_style);
    m_highlight = GuiDrawLayer::GetRGBColorBTNHigh();
    Bind(wxEVT_PAINT, &CGuiMiniSplitter::OnPaint, this);
    Bind(wxEVT_SIZE, &CGuiMiniSplitter::OnSize, this);
    return true;
}

bool CGuiMiniSplitter::Adopt(CGuiMiniTool* tool) {
    if (!tool)
        return false;
    if (!tool->GetHandle() && !tool->Create(this))
        return false;
    // A tool whose parent is another window is refused, because its position would be relative to
    // that window.
    return tool->GetParent() == this;
}

bool CGuiMiniSplitter::AddMiniToolLeft(CGuiMiniTool* tool) {
    if (!Adopt(tool))
        return false;
    m_left.push_back(tool);
    RecalLayout();
    return true;
}

bool CGuiMiniSplitter::AddMiniToolRight(CGuiMiniTool* tool) {
    if (!Adopt(tool))
        return false;
    m_right.push_back(tool);
    RecalLayout();
    return true;
}

void CGuiMiniSplitter::SetColor(std::uint32_t shadow, std::uint32_t highlight) {
    m_shadow = shadow;
    m_highlight = highlight;
    Refresh();
}

void CGuiMiniSplitter::RecalLayout() {
    if (!GetHandle())
        return;
    const wxSize client = GetClientSize();
    const int edge = FromDIP(kEdge);
    const int height = std::max(0, client.y - 2 * edge);
    const int separator = FromDIP(kSeparator);
    m_separators.clear();
    int x = edge;
    for (CGuiMiniTool* tool : m_left) {
        // The first tool gets no separator before it.
        if (x > edge) {
            m_separators.push_back(x + separator / 2);
            x += separator;
        }
        // A tool keeps its current width, or takes its best width if it has none; every tool is
        // the client height less both edges. Example: with edge 2 and separator 9, tools 40 and 30
        // wide sit at x 2 and 51, with a separator line at 46.
        const int width = tool->GetSize().x > 0 ? tool->GetSize().x : tool->GetBestSize().x;
        tool->SetSize(x, edge, width, height);
        x += width;
    }
    int right = client.x - edge;
    for (CGuiMiniTool* tool : m_right) {
        // This mirrors the left group: a separator comes before every right-hand tool except the
        // first.
        if (right < client.x - edge) {
            right -= separator;
            m_separators.push_back(right + separator / 2);
        }
        const int width = tool->GetSize().x > 0 ? tool->GetSize().x : tool->GetBestSize().x;
        right -= width;
        tool->SetSize(right, edge, width, height);
    }
    // The right-hand group starts with a separator of its own.
    if (!m_left.empty() && !m_right.empty())
        m_separators.push_back(right - separator / 2);
    Refresh();
}

void CGuiMiniSplitter::StyleDispl(int style) {
    m_style = style;
    Refresh();
}

void CGuiMiniSplitter::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    // The bar behind the rounded strip shows through its corners.
    wxColour behind = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(behind));
    dc.Clear();
    dc.SetPen(wxPen(ColourOf(m_shadow)));
    dc.SetBrush(wxBrush(ColourOf(m_highlight)));
    // The strip is filled with the highlight colour, outlined in the shadow colour, with a corner
    // radius of 3 DIP.
    dc.DrawRoundedRectangle(0, 0, client.x, client.y, FromDIP(3));
    const int edge = FromDIP(kEdge);
    for (int x : m_separators)
        dc.DrawLine(x, edge + 2, x, client.y - edge - 2);
}

void CGuiMiniSplitter::OnSize(wxSizeEvent& event) {
    RecalLayout();
    event.Skip();
}
