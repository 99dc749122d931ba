#include "ui/toolkit/gui_draw_layer.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/window.h>

int GuiDrawLayer::m_Style = kStyleOffice2003;

const GuiLook& LookOf(int style) {
    // Office 2003: cool light blues with a blue caption gradient and amber
    // hot items. Office XP: warm greys with a steel-blue selection.
    static const GuiLook office2003 = {
        0x00F7E8DE, // face: light blue-grey
        0x00C8A57F, // shadow: mid blue
        0x00FFF3E3, // caption top: pale blue
        0x00E4AD87, // caption bottom: blue
        0x00602A00, // caption text: dark navy
        0x00C2EEFF, // hot: pale amber
        0x0070C0FE, // pressed: amber
        0x00800000, // hot edge: navy
        0x00000000, // text
    };
    static const GuiLook officeXP = {
        0x00D8E9EC, // face: warm light grey
        0x0099A8AC, // shadow: grey
        0x00F5F9FA, // caption top: near white
        0x00C8D0D4, // caption bottom: light grey
        0x00202020, // caption text
        0x00D2BDB6, // hot: light steel blue
        0x00B59285, // pressed: steel blue
        0x006A240A, // hot edge: dark blue
        0x00000000, // text
    };
    return style == kStyleOfficeXP ? officeXP : office2003;
}

std::uint32_t GuiDrawLayer::GetRGBColorFace(int style) {
    return LookOf(style).face;
}

std::uint32_t GuiDrawLayer::GetRGBColorShadow(int style) {
    return LookOf(style).shadow;
}

std::uint32_t GuiDrawLayer::GetRGBColorBTNHigh() {
    return 0x00FFFFFF;
}

wxColour ColourOf(std::uint32_t colorRef) {
    return wxColour(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

void ApplyFormBackground(wxWindow* form) {
    form->SetBackgroundColour(ColourOf(GuiDrawLayer::GetRGBColorFace(kStyleOffice2003)));
    form->Refresh();
}

void PaintCaptionGradient(wxDC& dc, const wxRect& rect, int style, int bandTop, int bandHeight) {
    const GuiLook& look = LookOf(style);
    const wxColour top = ColourOf(look.captionTop);
    const wxColour bottom = ColourOf(look.captionBottom);
    const int span = std::max(1, bandHeight - 1);
    for (int y = 0; y < rect.height; ++y) {
        const double t = std::clamp(double(bandTop + y) / span, 0.0, 1.0);
        const auto mix = [t](unsigned char a, unsigned char b) {
            return static_cast<unsigned char>(a + (b - a) * t + 0.5);
        };
        dc.SetPen(wxPen(wxColour(mix(top.Red(), bottom.Red()), mix(top.Green(), bottom.Green()),
                                 mix(top.Blue(), bottom.Blue()))));
        dc.DrawLine(rect.x, rect.y + y, rect.x + rect.width, rect.y + y);
    }
}
