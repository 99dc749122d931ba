// The list's Win32-era values in wx terms: colour values 0x00BBGGRR, the
// window and extended style bits that have a wx equivalent, column formats
// and editor alignments.
#pragma once

#include "ui/reportlist/grid_row_colors.h"
#include "ui/reportlist/list_styles.h"

#include <wx/colour.h>
#include <wx/listbase.h>

ColorRef ToColorRef(const wxColour& colour);
wxColour ToWxColour(ColorRef colour);
// The system's window background and window text colours right now.
ColorRef SystemWindowColour();
ColorRef SystemWindowTextColour();

// The wx window style bits that follow the Win32 styles (and the virtual
// list, which is always on).
constexpr long kMappedWxStyles =
    wxLC_MASK_TYPE | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxLC_HRULES | wxLC_VRULES;
// LVS_SINGLESEL -> wxLC_SINGLE_SEL, LVS_NOCOLUMNHEADER -> wxLC_NO_HEADER,
// grid lines -> wxLC_HRULES | wxLC_VRULES; always a virtual report list.
long WxListStyle(StyleBits style, StyleBits exStyle);

// Column format 0 left, 1 right, 2 centre.
wxListColumnFormat WxColumnFormat(int format);
// The editor alignment (EditAlign) of a column of this wx format.
int EditAlignOf(wxListColumnFormat format);
// The wxTextCtrl alignment style of an EditAlign.
long WxEditorAlign(int align);
