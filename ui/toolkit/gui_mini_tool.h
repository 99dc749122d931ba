// CGuiMiniTool: a group of small buttons with a caption in front of them,
// placed in the caption bar by a CGuiMiniSplitter. Buttons are found again by
// their command ids; their caption, icon and tool-tip change at run time and
// AutoSize fits the tool to them again.
//
// Windows of the toolkit are made with `new`; their parent deletes them.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/window.h>

#include "ui/toolkit/gui_tool_button.h"

class CGuiMiniTool : public wxWindow {
public:
    CGuiMiniTool() = default;

    // Made by CGuiMiniSplitter::AddMiniToolLeft/Right when not yet created.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The images of strip `bitmapId` at `cx` logical pixels (131: image 0
    // connected, image 1 not connected). `grow` and `transparent` are kept
    // for the callers' sake: SVG art needs neither.
    bool SetImageList(int bitmapId, int cx, int grow, std::uint32_t transparent);
    void SetImageList(std::vector<wxBitmapBundle> images);

    void SetColorCaption(std::uint32_t colorRef);
    // `align` 0 puts the caption left of the buttons (the only alignment).
    void SetCaption(const wxString& caption, int align);
    wxString GetCaption() const { return m_caption; }

    // A button showing image `image` (-1 none); `menu` (may be null) pops up
    // when it is clicked and becomes the button's.
    CGuiToolButton* AddButton(int image, int commandId, wxMenu* menu = nullptr,
                              const wxString& caption = wxString(),
                              const wxString& tooltip = wxString());
    CGuiToolButton* GetButton(int commandId) const;
    GuiIcon GetImagIcon(int index) const;

    // Fits the tool's width to its caption and buttons and has the mini
    // splitter lay its tools out again.
    void AutoSize();
    void SetColor(std::uint32_t colorRef); // background
    void RecalLayout();
    void StyleDispl(int style);

    // Shows status only: the keyboard passes it by.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    int CaptionWidth() const;

    std::vector<wxBitmapBundle> m_images;
    std::vector<CGuiToolButton*> m_buttons;
    wxString m_caption;
    std::uint32_t m_captionColour = 0x00000000;
    std::uint32_t m_background = 0x00FFFFFF;
    int m_style = 0;
};
