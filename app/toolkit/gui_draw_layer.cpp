/*
 * Holds the current look, starting at Office 2003, and maps a look to its colours; the XP look has
 * its own values, and any other style gets those of Office 2003.
 */
#include "app/toolkit/gui_draw_layer.h"

#include <wx/window.h>

int GuiDrawLayer::m_Style = kStyleOffice2003;

std::uint32_t GuiDrawLayer::GetRGBColorFace(int style) {
    // Office 2003: a cool light blue-grey; Office XP: a warm light grey.
    return style == kStyleOfficeXP ? 0x00D8E9EC : 0x00F7E8DE;
}

std::uint32_t GuiDrawLayer::GetRGBColorShadow(int style) {
    return style == kStyleOfficeXP ? 0x0099A8AC : 0x00C8A57F;
}

std::uint32_t GuiDrawLayer::GetRGBColorBTNHigh() {
    return 0x00FFFFFF;
}

wxColour ColourOf(std::uint32_t colorRef) {
    // The low byte is red: 0x00F7E8DE gives red 0xDE, green 0xE8, blue 0xF7.
    return wxColour(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

void ApplyFormBackground(wxWindow* form) {
    form->SetBackgroundColour(ColourOf(GuiDrawLayer::GetRGBColorFace(kStyleOffice2003)));
}
