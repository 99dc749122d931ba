// CGuiMiniSplitter: the strip inside the caption bar that holds the mini
// tools, some from the left edge, some from the right, with a thin
// separator between neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/window.h>

class CGuiMiniTool;

class CGuiMiniSplitter : public wxWindow {
public:
    CGuiMiniSplitter() = default;

    // Made by GuiCapOutBar::SetSplitter when not yet created.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Creates `tool` as a child if it is not yet a window; false on failure.
    bool AddMiniToolLeft(CGuiMiniTool* tool);
    bool AddMiniToolRight(CGuiMiniTool* tool);

    void SetColor(std::uint32_t shadow, std::uint32_t highlight);
    void RecalLayout();
    void StyleDispl(int style);

    // Shows status only: the keyboard passes it by.
    bool AcceptsFocus() const override { return false; }

private:
    bool Adopt(CGuiMiniTool* tool);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    std::vector<CGuiMiniTool*> m_left;
    std::vector<CGuiMiniTool*> m_right;
    std::vector<int> m_separators; // x of each separator line
    std::uint32_t m_shadow = 0x00808080;
    std::uint32_t m_highlight = 0x00FFFFFF;
    int m_style = 0;
};
