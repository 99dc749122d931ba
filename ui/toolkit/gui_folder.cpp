/*
 * Implements the folder stack. AddFolder appends a control hidden and selects folder 0 when the
 * stack was empty, and SelectFolder changes the current index; both call RecalLayout, which shows
 * only the current control, between its caption and the next one. CaptionRect puts the captions up
 * to the current one at the top and the rest at the bottom, and OnPaint and OnLeftDown draw and
 * hit-test with the same rectangles. StyleDispl passes the look on to any CGuiOutLook controls.
 */
#include "ui/toolkit/gui_folder.h"

#include <wx/dcbuffer.h>

#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_out_look.h"

namespace {

// It is scaled with FromDIP and added twice to the character height.
constexpr int kCaptionPad = 5; // above and below a caption's text

} // namespace

bool CGuiFolder::Create(wxWindow* parent, wxWindowID id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxBORDER_NONE | wxTAB_TRAVERSAL))
        return false;
    m_style = GuiDrawLayer::m_Style;
    SetBackgroundColour(ColourOf(LookOf(m_style).face));
    Bind(wxEVT_PAINT, &CGuiFolder::OnPaint, this);
    Bind(wxEVT_SIZE, &CGuiFolder::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CGuiFolder::OnLeftDown, this);
    return true;
}

void CGuiFolder::AddFolder(wxWindow* control, const wxString& caption, int icon) {
    // A null control is ignored.
    if (!control)
        return;
    m_folders.push_back(Folder{control, caption, icon});
    control->Show(false);
    // Only the first folder added becomes current; later additions keep the selection.
    if (m_current < 0)
        m_current = 0;
    RecalLayout();
}

void CGuiFolder::SelectFolder(int index) {
    // An out-of-range index leaves the selection unchanged; choosing the current index again still
    // lays out and repaints.
    if (index < 0 || index >= GetFolderCount())
        return;
    m_current = index;
    RecalLayout();
}

wxString CGuiFolder::GetFolderCaption(int index) const {
    // An out-of-range index gives an empty caption here and a null control below.
    return index >= 0 && index < GetFolderCount() ? m_folders[size_t(index)].caption : wxString();
}

wxWindow* CGuiFolder::GetFolderControl(int index) const {
    return index >= 0 && index < GetFolderCount() ? m_folders[size_t(index)].control : nullptr;
}

void CGuiFolder::StyleDispl(int style) {
    m_style = style;
    SetBackgroundColour(ColourOf(LookOf(style).face));
    for (const Folder& folder : m_folders) {
        // Only CGuiOutLook controls take the look; other controls keep their colours.
        if (auto* outlook = dynamic_cast<CGuiOutLook*>(folder.control))
            outlook->StyleDispl(style);
    }
    Refresh();
}

int CGuiFolder::CaptionHeight() const {
    return GetCharHeight() + 2 * FromDIP(kCaptionPad);
}

// Captions of the folders up to the selected one stack at the top, the
// others at the bottom; the selected folder's control fills the gap.
wxRect CGuiFolder::CaptionRect(int index) const {
    const wxSize client = GetClientSize();
    const int height = CaptionHeight();
    // Example: 4 folders, current 1, captions 20 high and a client 200 high put captions 0 and 1
    // at y 0 and 20, caption 2 at 160 and caption 3 at 180.
    if (index <= m_current)
        return wxRect(0, index * height, client.x, height);
    const int fromBottom = GetFolderCount() - index;
    return wxRect(0, client.y - fromBottom * height, client.x, height);
}

void CGuiFolder::RecalLayout() {
    // Before the window exists there is no client size; the size event after creation runs the
    // layout.
    if (!GetHandle())
        return;
    for (int i = 0; i < GetFolderCount(); ++i) {
        wxWindow* control = m_folders[size_t(i)].control;
        if (i != m_current) {
            control->Show(false);
            continue;
        }
        const wxRect caption = CaptionRect(i);
        // GetBottom is the caption's last row, so in the example the control starts at y 40 and
        // reaches caption 2 at 160, 120 high.
        const int top = caption.GetBottom() + 1;
        const int bottom = GetFolderCount() > i + 1 ? CaptionRect(i + 1).y : GetClientSize().y;
        // The width is one pixel short, so the right edge line that OnPaint draws stays visible.
        control->SetSize(0, top, std::max(0, caption.width - 1), std::max(0, bottom - top));
        control->Show(true);
    }
    Refresh();
}

void CGuiFolder::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const GuiLook& look = LookOf(m_style);
    dc.SetBackground(wxBrush(ColourOf(look.face)));
    dc.Clear();
    dc.SetFont(GetFont().Bold());
    for (int i = 0; i < GetFolderCount(); ++i) {
        const wxRect rect = CaptionRect(i);
        // Each caption gets a complete gradient of its own, from band top 0 over its own height.
        PaintCaptionGradient(dc, rect, m_style, 0, rect.height);
        dc.SetPen(wxPen(ColourOf(look.shadow)));
        dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
        dc.SetTextForeground(ColourOf(look.captionText));
        const wxSize text = dc.GetTextExtent(m_folders[size_t(i)].caption);
        dc.DrawText(m_folders[size_t(i)].caption, rect.x + (rect.width - text.x) / 2,
                    rect.y + (rect.height - text.y) / 2);
    }
    // A thin edge on the right separates the column from the working view.
    const wxSize client = GetClientSize();
    dc.SetPen(wxPen(ColourOf(look.shadow)));
    dc.DrawLine(client.x - 1, 0, client.x - 1, client.y);
}

void CGuiFolder::OnSize(wxSizeEvent& event) {
    RecalLayout();
    event.Skip();
}

void CGuiFolder::OnLeftDown(wxMouseEvent& event) {
    for (int i = 0; i < GetFolderCount(); ++i) {
        // A click on a caption selects that folder; clicks elsewhere go on to default handling.
        if (CaptionRect(i).Contains(event.GetPosition())) {
            SelectFolder(i);
            return;
        }
    }
    event.Skip();
}
