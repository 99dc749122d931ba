// The two looks of the program and their colours.
//
// Look 32770 ("&Office 2003") is the one the main frame applies at creation;
// look 32769 ("Office &XP") is the other. Colours are Win32 colour values
// (0x00BBGGRR), as the record and log views colour their rows.
#pragma once

#include <cstdint>

#include <wx/colour.h>

class wxDC;
class wxRect;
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

// Every colour one look paints with (Win32 colour values).
struct GuiLook {
    std::uint32_t face;          // bars, folders, forms
    std::uint32_t shadow;        // edges and separators
    std::uint32_t captionTop;    // caption gradient, top
    std::uint32_t captionBottom; // caption gradient, bottom
    std::uint32_t captionText;   // text on a caption gradient
    std::uint32_t hotFill;       // item under the mouse
    std::uint32_t pressedFill;   // item held down
    std::uint32_t hotBorder;     // edge of a hot or pressed item
    std::uint32_t text;          // item texts
};

// The colours of look `style`; any value but kStyleOfficeXP is Office 2003.
const GuiLook& LookOf(int style);

// A Win32 colour value as a wx colour.
wxColour ColourOf(std::uint32_t colorRef);

// Paints `rect` with the caption gradient of look `style`, as a band of
// `bandHeight` pixels whose top lies `bandTop` pixels above rect's top edge
// (so that a child on a caption bar continues its parent's gradient).
void PaintCaptionGradient(wxDC& dc, const wxRect& rect, int style, int bandTop, int bandHeight);

// The form background of the three content views: the face colour of look
// 32770, whatever look is current, behind the form and its labels and group
// boxes. Called at the view's initial update.
void ApplyFormBackground(wxWindow* form);
