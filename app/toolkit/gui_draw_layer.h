// The two looks of the program and their colours.
//
// Look 32770 ("&Office 2003") is the one the main frame applies at creation;
// look 32769 ("Office &XP") is the other. Colours are Win32 colour values
// (0x00BBGGRR), as the record and log views colour their rows.
#pragma once

#include <cstdint>

#include <wx/colour.h>

class wxWindow;

constexpr int kStyleOfficeXP = 32769;
constexpr int kStyleOffice2003 = 32770;

class GuiDrawLayer {
public:
    static int m_Style; // the current look

    static std::uint32_t GetRGBColorFace(int style);   // form backgrounds
    static std::uint32_t GetRGBColorShadow(int style); // bar edges, splitter
    static std::uint32_t GetRGBColorBTNHigh();         // button highlight
    static bool IsThemeXP() { return m_Style == kStyleOfficeXP; }
};

// A Win32 colour value as a wx colour.
wxColour ColourOf(std::uint32_t colorRef);

// The form background of the three content views: the face colour of look
// 32770, whatever look is current, behind the form and its labels and group
// boxes. Called at the view's initial update.
void ApplyFormBackground(wxWindow* form);
